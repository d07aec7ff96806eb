// Repeaters on the shown window, driven by the user's pointer and keys: a double click opens
// a cell, and what is done there is repeated in the other attached cells (texts stay per
// cell) as one undo step; the frame's tabs append rows and columns, its detach button
// detaches a pressed cell, its gap handle drags a gap; a selection becomes a repeater;
// fragments imported and state values set in a cell are repeated too.
#include "CanvasWindowFixture.h"
#include "app/UComFragment.h"
#include "components/kinds/UWireRepeater.h"
#include "components/model/UWireComStates.h"
#include "editor/inspector/UPropPanelContainer.h"
#include "editor/inspector/UWireInteractiveStatePopupPanel.h"
#include "editor/canvas/UWireRepeaterHandles.h"
#include "support/PageDom.h"

#include <QAction>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A 2 x 2 repeater at (100, 100): cells of 100 x 50 with gaps of 20, each holding a red
// shape at its origin and a label; and a button beside it.
QString CellControls(int ARow, int ACol)
{
    const QString id = QStringLiteral("c%1%2").arg(ARow).arg(ACol);
    return QStringLiteral(
               R"(<control controlID="%1" controlTypeID="RepeaterItem" x="%2" y="%3" w="100" h="50" zOrder="%4" repeatID="RC">)"
               R"(<locked>True</locked><borderVisible>False</borderVisible><row>%5</row><col>%6</col><groupChildrenDescriptors>)"
               R"(<control controlID="%1s" controlTypeID="Shape" x="0" y="0" w="40" h="20" zOrder="0" repeatID="RS"><color>4294901760</color></control>)"
               R"(<control controlID="%1l" controlTypeID="Label" x="60" y="10" w="30" h="20" zOrder="1" repeatID="RL"><text>%1</text></control>)"
               R"(</groupChildrenDescriptors></control>)")
        .arg(id)
        .arg(ACol * 120)
        .arg(ARow * 70)
        .arg(ARow * 2 + ACol)
        .arg(ARow)
        .arg(ACol);
}

QString RepeaterPage()
{
    QString cells;
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c)
            cells += CellControls(r, c);
    return QStringLiteral(R"(<control controlID="rep" controlTypeID="Repeater" x="100" y="100" w="220" h="120" zOrder="0">)"
                          R"(<borderVisible>False</borderVisible><itemWidth>100</itemWidth><itemHeight>50</itemHeight>)"
                          R"(<groupChildrenDescriptors>)")
        + cells
        + QStringLiteral(R"(</groupChildrenDescriptors></control>)"
                         R"(<control controlID="b" controlTypeID="Button" x="500" y="100" w="80" h="30" zOrder="1"/>)");
}

class RepeaterWindowTest : public CanvasWindowTest {
protected:
    void SetUp() override { OpenPageWith(RepeaterPage()); }
    TWireRepeater* Rep() const { return qobject_cast<TWireRepeater*>(Com(QStringLiteral("rep"))); }
    TWireRepeaterItem* Cell(int AIndex) const { return Rep()->Cells().at(AIndex); }
    // The component of a cell that carries the repeat identifier.
    TWireComponent* In(int ACell, const char* ARepeatID) const
    {
        return TWireRepeater::FindByRepeatID(Cell(ACell), QString::fromLatin1(ARepeatID));
    }
    THander* Handles() const { return Worker()->SelFrame()->RepeaterHandles(); }
    QPointF CenterOf(QGraphicsItem* AItem) const
    {
        return Worker()->SceneToContent(AItem->mapToScene(AItem->boundingRect().center()));
    }
    // Opens the first cell as the user does: a click selects the repeater, a double click enters.
    void OpenFirstCell()
    {
        DoubleClick({115, 110});
        ASSERT_TRUE(Rep()->IsOpen());
        ASSERT_EQ(Worker()->ActiveGroup(), Cell(0));
    }
};

TEST_F(RepeaterWindowTest, EditsInOneCellAreRepeatedInTheOthersAsOneUndoStep)
{
    const QString page = PageDom(Worker());
    OpenFirstCell();
    const int steps = Steps();
    // Select the first cell's shape and move it with the arrow key: every cell's shape moves.
    Click({115, 110});
    ASSERT_EQ(Worker()->ActiveGroup()->SelItems(), TWireComList{In(0, "RS")});
    const QString inside = PageDom(Worker());
    Key(Qt::Key_Right);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(In(i, "RS")->X(), 1) << i;
    EXPECT_EQ(Steps(), steps + 1) << "the move and its repeats are one step";
    // The inspector's path: a fill colour is repeated, a text stays in its cell.
    Worker()->AssignComPropValue({In(0, "RS")}, QStringLiteral("Color"), QVariant::fromValue(quint32(0xFF00FF00)),
                                 nullptr, false);
    QApplication::processEvents();
    Worker()->AssignComPropValue({In(0, "RL")}, QStringLiteral("Text"), QStringLiteral("mine"), nullptr, false);
    QApplication::processEvents();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(In(i, "RS")->GetColor(), 0xFF00FF00u) << i;
    EXPECT_EQ(In(0, "RL")->GetComponentPropValue(QStringLiteral("Text")).toString(), QStringLiteral("mine"));
    EXPECT_EQ(In(3, "RL")->GetComponentPropValue(QStringLiteral("Text")).toString(), QStringLiteral("c11"));
    EXPECT_EQ(Steps(), steps + 3);
    const QString edited = PageDom(Worker());
    // Ctrl+Z three times brings every cell back, still inside the cell.
    for (int i = 0; i < 3; ++i)
        Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(DomDifference(inside, PageDom(Worker())).toStdString(), "");
    EXPECT_EQ(In(2, "RS")->GetColor(), 0xFFFF0000u);
    Key(Qt::Key_Y, Qt::ControlModifier);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(In(i, "RS")->X(), 1) << i;
    // Ctrl+Y for the other two gives every cell the three edits again.
    Key(Qt::Key_Y, Qt::ControlModifier);
    Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(DomDifference(edited, PageDom(Worker())).toStdString(), "");
    // Leaving the cell, then undoing everything, gives the page back.
    Key(Qt::Key_Escape);
    Click({700, 500});
    QApplication::processEvents();
    for (int guard = 0; guard < 20 && Worker()->GetUndoManager()->CanUndo(); ++guard)
        Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(Worker()->GetUndoManager()->CanUndo());
    EXPECT_EQ(DomDifference(page, PageDom(Worker())).toStdString(), "");
}

TEST_F(RepeaterWindowTest, DeletingTheLastContentRemovesTheRepeaterAndOneUndoBringsItBack)
{
    OpenFirstCell();
    // A detached cell keeps what it holds.
    Cell(3)->SetIsDetached(true);
    Click({115, 110});
    Key(Qt::Key_Delete);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(In(i, "RS"), nullptr) << i;
    EXPECT_NE(In(3, "RS"), nullptr);
    Click({175, 115});
    Key(Qt::Key_Delete);
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(Com(QStringLiteral("rep")), nullptr) << "the repeater went with its last content";
    EXPECT_EQ(Worker()->ActiveGroup(), Root());
    Key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_NE(Rep(), nullptr);
    EXPECT_EQ(In(3, "RS")->ParentGroup(), Cell(3));
    // One undo gives the repeater back as it was before that delete: labels, no shapes.
    EXPECT_NE(In(0, "RL"), nullptr);
    EXPECT_EQ(In(0, "RS"), nullptr);
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_NE(In(1, "RS"), nullptr);
}

TEST_F(RepeaterWindowTest, FrameTabsAppendRowsAndColumnsAndTheDetachButtonDetachesThePressedCell)
{
    Click({115, 110});
    ASSERT_EQ(Root()->SelItems(), TWireComList{Rep()});
    ASSERT_TRUE(Handles()->isVisible());
    EXPECT_TRUE(Handles()->VertBtn()->isVisible());
    EXPECT_TRUE(Handles()->HorBtn()->isVisible());
    // The bottom tab is centred 4 below the frame.
    EXPECT_EQ(CenterOf(Handles()->VertBtn()), QPointF(210, 230));

    CheckUndoRedo("append a row", [this] { Click(CenterOf(Handles()->VertBtn())); });
    Key(Qt::Key_Z, Qt::ControlModifier);
    Click(CenterOf(Handles()->VertBtn()));
    EXPECT_EQ(Rep()->Height(), 190);
    EXPECT_EQ(Rep()->Rows(), 3);
    EXPECT_EQ(Rep()->Cells().size(), 6);
    // New cells are copies of the template, with its repeat identifiers.
    EXPECT_EQ(In(5, "RS")->GetColor(), 0xFFFF0000u);
    Click(CenterOf(Handles()->HorBtn()));
    EXPECT_EQ(Rep()->Width(), 340);
    EXPECT_EQ(Rep()->Cells().size(), 9);

    // A press on the second cell shows the detach button at its top-right corner on release.
    Click({230, 120});
    TDetachedBtn* detach = Handles()->DetachedButton();
    ASSERT_TRUE(detach->isVisible());
    EXPECT_EQ(detach->toolTip(), QStringLiteral("Separate"));
    EXPECT_EQ(Worker()->SceneToContent(detach->mapToScene(QPointF(0, 0))), QPointF(220 + 100 - 12 - 2, 102));
    const int steps = Steps();
    ASSERT_TRUE(Handles()->HitTest(Worker()->ContentToScene(CenterOf(detach))));
    // One step that Ctrl+Z and Ctrl+Y take back and make again exactly.
    CheckUndoRedo("detach a cell", [&] {
        Click(CenterOf(detach));
        EXPECT_TRUE(Cell(1)->IsDetached());
        EXPECT_EQ(detach->toolTip(), QStringLiteral("Restore"));
        EXPECT_EQ(Steps(), steps + 1);
    });
    EXPECT_TRUE(Cell(1)->IsDetached());
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(Cell(1)->IsDetached());
}

TEST_F(RepeaterWindowTest, DraggingTheGapHandleChangesTheGapInOneStep)
{
    Click({115, 110});
    // The pointer at the second column's left edge shows the gap handle over the gap.
    Mouse(QEvent::MouseMove, {219, 130}, Qt::NoButton);
    ASSERT_TRUE(Handles()->Gaper()->isVisible());
    EXPECT_EQ(Handles()->Gaper()->DownPos(), TGaperDownMode::dpRight);
    CheckUndoRedo("widen the gap", [this] { DragThrough({219, 130}, {{225, 130}, {229, 130}}); });
    EXPECT_EQ(Rep()->HoriGap(), 30);
    EXPECT_EQ(Cell(1)->X(), 130);
    EXPECT_EQ(Rep()->Width(), 230);
    // A cell's far edge: the cell width changes, never below 10.
    Mouse(QEvent::MouseMove, {201, 130}, Qt::NoButton);
    ASSERT_TRUE(Handles()->Gaper()->isVisible());
    EXPECT_EQ(Handles()->Gaper()->DownPos(), TGaperDownMode::dpLeft);
    DragThrough({201, 130}, {{150, 130}, {100, 130}});
    EXPECT_EQ(Rep()->ItemWidth(), 10);
}

TEST_F(RepeaterWindowTest, TwoComponentsBecomeARepeaterInOneStep)
{
    Root()->CreateComItemsByXMLStr(
        QStringLiteral(R"(<c><control controlID="s1" controlTypeID="Shape" x="100" y="300" w="40" h="30" zOrder="2"/>)"
                       R"(<control controlID="s2" controlTypeID="Shape" x="150" y="310" w="40" h="30" zOrder="3"/></c>)"),
        nullptr, {}, TCreateComFromXMLZOrderMode::zmForceEqual, false);
    Click({120, 315});
    Click({170, 325}, Qt::ShiftModifier);
    ASSERT_EQ(Root()->SelItems().size(), 2);
    QAction* act = W()->Action(QStringLiteral("Act_TranstoRepeater"));
    W()->UpdateActionStates();
    ASSERT_TRUE(act->isEnabled());
    CheckUndoRedo("convert to repeater", [act] { act->trigger(); QApplication::processEvents(); });
    ASSERT_EQ(Root()->SelItems().size(), 1);
    auto* r = qobject_cast<TWireRepeater*>(Root()->SelItems().first());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(QRectF(r->X(), r->Y(), r->Width(), r->Height()), QRectF(100, 300, 90, 40));
    ASSERT_EQ(r->Cells().size(), 1);
    EXPECT_EQ(r->Cells().first()->Count(), 2);
    EXPECT_EQ(Com(QStringLiteral("s1")), nullptr);
    // Appending a column repeats the two shapes.
    Click(CenterOf(Handles()->HorBtn()));
    ASSERT_EQ(r->Cells().size(), 2);
    EXPECT_EQ(r->Cells()[1]->Count(), 2);
    EXPECT_EQ(r->Cells()[1]->X(), 110);
    SaveAndReopenEqual();
}

TEST_F(RepeaterWindowTest, UngroupingARepeaterFreesItsComponentsInOneStep)
{
    Click({115, 110});
    ASSERT_EQ(Root()->SelItems(), TWireComList{Rep()});
    W()->UpdateActionStates();
    CheckUndoRedo("ungroup", [this] { Key(Qt::Key_G, Qt::ControlModifier); });
    EXPECT_EQ(Com(QStringLiteral("rep")), nullptr);
    // The shapes and labels of the four cells stand on the page where they were shown.
    const QRectF last = Bounds(QStringLiteral("c11s"));
    EXPECT_EQ(last, QRectF(220, 170, 40, 20));
    EXPECT_EQ(Com(QStringLiteral("c11s"))->ParentGroup(), Root());
    EXPECT_TRUE(Com(QStringLiteral("c11s"))->RepeatID().isEmpty());
    Key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_NE(Rep(), nullptr);
    EXPECT_EQ(Rep()->Cells().size(), 4);
}

TEST_F(RepeaterWindowTest, PastingIntoACellRepeatsItAndRefusesContainers)
{
    Root()->CreateComItemsByXMLStr(
        QStringLiteral(R"(<c><control controlID="p" controlTypeID="Panel" x="500" y="300" w="80" h="60" zOrder="2"/></c>)"),
        nullptr, {}, TCreateComFromXMLZOrderMode::zmForceEqual, false);
    // The button copied and pasted into the open cell shows in every attached cell.
    Click({540, 115});
    Key(Qt::Key_C, Qt::ControlModifier);
    OpenFirstCell();
    const int steps = Steps();
    Key(Qt::Key_V, Qt::ControlModifier);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Cell(i)->Count(), 3) << i;
    EXPECT_EQ(Steps(), steps + 1);
    // A panel is refused, with a message, and nothing changes.
    Key(Qt::Key_Escape);
    Key(Qt::Key_Escape);
    Click({540, 330});
    ASSERT_EQ(Root()->SelItems(), TWireComList{Com(QStringLiteral("p"))});
    Key(Qt::Key_C, Qt::ControlModifier);
    OpenFirstCell();
    const QString before = PageDom(Worker());
    QString text;
    AnswerNextBox(&text, "BtnOk");
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(DomDifference(before, PageDom(Worker())).toStdString(), "");
    EXPECT_TRUE(text.contains(QStringLiteral("repeater"))) << text.toStdString();
}

TEST_F(RepeaterWindowTest, ImportingAFragmentIntoACellRepeatsItAndRefusesContainers)
{
    QTemporaryDir dir;
    const auto fragment = [&](const QString& AName, const QString& AControl) {
        const QString sheet = QStringLiteral(R"(<wireupfold_coms_sheet_EF393D76-9776-46DC-8480-5D1348813801 version="5.3" )"
                                             R"(minAllowVersion="5.3" platform="WtWeb" pageID="p" projectID="q">%1)"
                                             R"(</wireupfold_coms_sheet_EF393D76-9776-46DC-8480-5D1348813801>)")
                                  .arg(AControl);
        QFile out(dir.filePath(AName));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(TComFragment::PackFragment(sheet, QByteArray()));
        return out.fileName();
    };
    QString chosen;
    TMainFormDialogs dialogs;
    dialogs.SelectOpenFile = [&](const QString&) { return chosen; };
    SetMainFormDialogs(dialogs);
    const auto importAt = [&](const QPointF& AAt) {
        return ChooseFromMenu(
            [&] {
                QWidget* vp = Area()->viewport();
                QTest::mouseClick(W()->windowHandle(), Qt::RightButton, Qt::NoModifier, vp->mapTo(W(), ViewOf(AAt)));
            },
            QStringLiteral("Act_ImportControlFragment"));
    };

    OpenFirstCell();
    const QString before = PageDom(Worker());
    const int steps = Steps();
    // A star with a repeat identifier of its own: the cell gives it a new one, the same in every cell.
    chosen = fragment(QStringLiteral("Star.cx"),
                      QStringLiteral(R"(<control controlID="x" controlTypeID="Shape" x="0" y="0" w="10" h="10" zOrder="0" repeatID="OLD"/>)"));
    ASSERT_TRUE(importAt({130, 140}));
    QApplication::processEvents();
    ASSERT_EQ(Cell(0)->Count(), 3);
    const QString rid = Cell(0)->Items().last()->RepeatID();
    EXPECT_FALSE(rid.isEmpty());
    EXPECT_NE(rid, QStringLiteral("OLD"));
    for (int i = 1; i < 4; ++i) {
        ASSERT_EQ(Cell(i)->Count(), 3) << i;
        TWireComponent* copy = TWireRepeater::FindByRepeatID(Cell(i), rid);
        ASSERT_NE(copy, nullptr) << i;
        EXPECT_EQ(copy->pos(), Cell(0)->Items().last()->pos()) << i;
    }
    EXPECT_EQ(Steps(), steps + 1) << "the import and its repeats are one step";
    Area()->viewport()->setFocus();
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(DomDifference(before, PageDom(Worker())).toStdString(), "");

    // A fragment holding a panel is refused with a message, and nothing changes.
    chosen = fragment(QStringLiteral("Panel.cx"),
                      QStringLiteral(R"(<control controlID="p" controlTypeID="Panel" x="0" y="0" w="80" h="60" zOrder="0"/>)"));
    QString text;
    AnswerNextBox(&text, "BtnOk");
    ASSERT_TRUE(importAt({130, 140}));
    QApplication::processEvents();
    EXPECT_EQ(DomDifference(before, PageDom(Worker())).toStdString(), "");
    EXPECT_TRUE(text.contains(QStringLiteral("repeater"))) << text.toStdString();
    SetMainFormDialogs({});
}

TEST_F(RepeaterWindowTest, AStateValueSetInACellIsRepeatedInOneStep)
{
    OpenFirstCell();
    Click({115, 110});
    ASSERT_EQ(Worker()->ActiveGroup()->SelItems(), TWireComList{In(0, "RS")});
    const QString before = PageDom(Worker());
    const int steps = Steps();
    // The colour's state button in the inspector, and the first state's switch in its panel.
    auto* flag = W()->Parts().PropContainer->findChild<TStateButton*>(QStringLiteral("State_Color"));
    ASSERT_NE(flag, nullptr);
    QTest::mouseClick(flag, Qt::LeftButton);
    QApplication::processEvents();
    QWidget* popup = GetPropStateManager()->Panel();
    ASSERT_TRUE(popup && popup->isVisible());
    const QString stateType = In(0, "RS")->StatesSupported().front().StateType;
    auto* on = popup->findChild<TStateCheckBox*>(QStringLiteral("Check_") + stateType);
    ASSERT_NE(on, nullptr);
    QTest::mouseClick(on, Qt::LeftButton, {}, QPoint(6, 8));
    QApplication::processEvents();
    for (int i = 0; i < 4; ++i) {
        const TWireComState* state = In(i, "RS")->States()->FindItem(QStringLiteral("Color"), stateType);
        ASSERT_NE(state, nullptr) << i;
        EXPECT_EQ(state->Value().toUInt(), 0xFFFF0000u) << i;
    }
    EXPECT_EQ(Steps(), steps + 1);
    Area()->viewport()->setFocus();
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(DomDifference(before, PageDom(Worker())).toStdString(), "");
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(In(i, "RS")->States()->FindItem(QStringLiteral("Color"), stateType), nullptr) << i;
}

} // namespace
