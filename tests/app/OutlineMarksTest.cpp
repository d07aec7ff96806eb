// The outline's marks and options on the shown window: the eye of a component hidden by a
// hidden group is struck through and says so in its hint, greyed as well while the component
// is locked; the padlock's hint names the unlock command; the options menu of the title bar
// switches the hierarchy lines; and a closed project leaves the outline suspended, so a build
// asked for before the close builds nothing.
#include "CanvasWindowFixture.h"

#include "PCommon/Language/UMessageID.h"
#include "editor/outline/FrameOutlineTree.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QMenu>
#include <QToolButton>
#include <QToolTip>
#include <QTreeWidget>

namespace {

const QString kMarkedControls = QStringLiteral(
    R"(<control controlID="a" controlTypeID="Shape" x="20" y="100" w="80" h="30" zOrder="0"/>)"
    R"(<control controlID="g" controlTypeID="__group__" x="200" y="100" w="200" h="48" zOrder="1">)"
    R"(<groupChildrenDescriptors>)"
    R"(<control controlID="x" controlTypeID="Label" x="0" y="0" w="100" h="48" zOrder="0"/>)"
    R"(<control controlID="y" controlTypeID="Shape" x="100" y="0" w="100" h="48" zOrder="1"/>)"
    R"(</groupChildrenDescriptors></control>)");

class OutlineMarksTest : public CanvasWindowTest {
protected:
    void SetUp() override
    {
        OpenPageWith(kMarkedControls);
        Outline()->Load();
        QApplication::processEvents();
    }
    TOutlineTreeView* Outline() const { return W()->Parts().Outline; }
    QTreeWidget* Tree() const { return Outline()->Tree(); }
    QWidget* List() const { return Tree()->viewport(); }
    QTreeWidgetItem* Row(const QString& AID) const { return Outline()->ItemOf(Com(AID)); }
    QPoint At(const QString& AID, int AColumn) const
    {
        const QRect r = Tree()->visualItemRect(Row(AID));
        const int left = Tree()->header()->sectionPosition(AColumn);
        return QPoint(AColumn == TOutlineTreeView::ColName ? r.left() + 30 : left + Tree()->columnWidth(AColumn) / 2,
                      r.center().y());
    }
    void ClickAt(const QPoint& AAt)
    {
        QTest::mouseClick(List(), Qt::LeftButton, Qt::NoModifier, AAt);
        QApplication::processEvents();
    }
    void EnterGroup()
    {
        const QPoint at = At("g", TOutlineTreeView::ColName);
        QTest::mouseClick(List(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(List(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(List(), Qt::LeftButton, Qt::NoModifier, at);
        QApplication::processEvents();
        ASSERT_TRUE(testsupport::waitUntil([this] { return Worker()->ActiveGroup() == Com("g") && Row("x"); }));
    }
    // The hint the list shows when the pointer rests there.
    QString HintAt(const QPoint& AAt)
    {
        QToolTip::hideText();
        testsupport::waitUntil([] { return !QToolTip::isVisible(); });
        QHelpEvent e(QEvent::ToolTip, AAt, List()->mapToGlobal(AAt));
        QApplication::sendEvent(List(), &e);
        QApplication::processEvents();
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    }
    QString Eye(const QString& AID) const
    {
        return Row(AID)->data(TOutlineTreeView::ColVisible, TOutlineTreeView::RoleEye).toString();
    }
    // Whether the dashed line colour shows in the indent left of the row's name.
    bool LineBeside(const QString& AID)
    {
        const QImage img = List()->grab().toImage();
        const QRect r = Tree()->visualItemRect(Row(AID));
        const int from = Tree()->header()->sectionPosition(TOutlineTreeView::ColName);
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = from; x < from + Tree()->indentation(); ++x)
                if (img.pixel(x, y) == 0xFFB9B9B9)
                    return true;
        return false;
    }
};

TEST_F(OutlineMarksTest, HiddenByAGroupAndLockedShowTheirMarksWithHints)
{
    EnterGroup();
    EXPECT_EQ(Eye("x"), "outline_eye_normal");
    EXPECT_EQ(HintAt(At("x", TOutlineTreeView::ColVisible)).toStdString(), "Click to hide");

    // The group hidden from its eye: its own row has no eye, its rows a struck-through one.
    ClickAt(At("g", TOutlineTreeView::ColVisible));
    ASSERT_TRUE(testsupport::waitUntil([this] { return Row("x") && !Com("g")->IsShow(); }));
    ASSERT_TRUE(testsupport::waitUntil([this] { return Eye("x") == "outline_eye_deny"; }));
    EXPECT_EQ(Eye("g"), "");
    EXPECT_EQ(HintAt(At("g", TOutlineTreeView::ColVisible)).toStdString(), "Click to show");
    EXPECT_EQ(HintAt(At("x", TOutlineTreeView::ColVisible)), MessageTexts[msgOutlineHiddenByParent]);
    EXPECT_EQ(MessageTexts[msgOutlineHiddenByParent].toStdString(), "Hidden by a hidden parent group");

    // Locked as well: the grey struck-through eye, and the padlock named by the unlock command.
    ClickAt(At("x", TOutlineTreeView::ColName));
    ASSERT_EQ(Worker()->ActiveGroup()->SelItems(), QList<TWireComponent*>{Com("x")});
    Area()->viewport()->setFocus();
    Key(Qt::Key_K, Qt::ControlModifier);
    ASSERT_TRUE(Com("x")->Locked());
    ASSERT_TRUE(testsupport::waitUntil([this] { return Eye("x") == "outline_eye_deny_disabled"; }));
    EXPECT_EQ(HintAt(At("x", TOutlineTreeView::ColVisible)).toStdString(), "Locked, and hidden by a hidden parent group");
    QAction* unlock = W()->findChild<QAction*>(QStringLiteral("Act_UnLockCom"));
    ASSERT_NE(unlock, nullptr);
    EXPECT_EQ(HintAt(At("x", TOutlineTreeView::ColLock)), unlock->text());
    EXPECT_EQ(HintAt(At("y", TOutlineTreeView::ColLock)), "") << "no padlock, no hint";

    // Shown again, the locked row's eye is the greyed one.
    ClickAt(At("g", TOutlineTreeView::ColVisible));
    ASSERT_TRUE(testsupport::waitUntil([this] { return Row("x") && Eye("x") == "outline_eye_disabled"; }));
}

TEST_F(OutlineMarksTest, TheOptionsMenuSwitchesTheHierarchyLines)
{
    EnterGroup();
    auto* button = Outline()->findChild<QToolButton*>(QStringLiteral("Btn_Opation"));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isVisible());
    EXPECT_EQ(button->toolTip().toStdString(), "Outline options");
    EXPECT_FALSE(LineBeside("x"));
    QAction* expand = nullptr;
    for (QAction* a : Outline()->OptionsMenu()->actions())
        if (a->objectName() == QLatin1String("MenuItem_Expand"))
            expand = a;
    ASSERT_NE(expand, nullptr);
    EXPECT_TRUE(expand->isChecked());
    EXPECT_EQ(expand->text().toStdString(), "Edit group when expanded");

    const auto open = [button] { QTest::mouseClick(button, Qt::LeftButton); };
    ASSERT_TRUE(ChooseFromMenu(open, QStringLiteral("MenuItem_ShowLeaveLine")));
    EXPECT_TRUE(Outline()->ShowLeaveLine());
    EXPECT_TRUE(LineBeside("x"));
    EXPECT_TRUE(LineBeside("y"));

    // The menu shows the switch on; choosing it again takes the lines away.
    ASSERT_TRUE(ChooseFromMenu(open, QStringLiteral("MenuItem_ShowLeaveLine")));
    EXPECT_FALSE(Outline()->ShowLeaveLine());
    EXPECT_FALSE(LineBeside("x"));
}

TEST_F(OutlineMarksTest, AClosedProjectLeavesTheOutlineSuspended)
{
    ASSERT_TRUE(Row("a"));
    EXPECT_EQ(Outline()->OutlineState(), TOutlineState::otsWorking);
    // An edit asks for a build; the project closes before it runs.
    Click({60, 115});
    Key(Qt::Key_K, Qt::ControlModifier);
    Key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(W()->Projects()->CloseProject(false));
    EXPECT_EQ(Outline()->OutlineState(), TOutlineState::otsSuppend);
    QApplication::processEvents();
    EXPECT_EQ(Tree()->topLevelItemCount(), 0) << "nothing is built for a closed project";

    W()->OpenProjectFromFile(FFile, true);
    ASSERT_TRUE(Worker());
    EXPECT_EQ(Outline()->OutlineState(), TOutlineState::otsWorking);
    ASSERT_TRUE(testsupport::waitUntil([this] { return Tree()->topLevelItemCount() > 0; }));
}

} // namespace
