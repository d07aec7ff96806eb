// What the shown window does when the project or the page worker reports a change: a
// renamed open page renews the status bar, a save started outside the save command (as an
// export starts one) still writes the page's latest edits, nested suspensions of the
// command keys give every key back.
#include "CanvasWindowFixture.h"

#include "PCommon/PageTree/UWireProjectTree.h"
#include "PCommon/Pages/UWireAbstractDocument.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <map>

namespace {

class WindowEventsTest : public CanvasWindowTest {
protected:
    void SetUp() override
    {
        OpenPageWith(QStringLiteral(
            R"(<control controlID="a" controlTypeID="Shape" x="20" y="100" w="80" h="30" zOrder="0"/>)"));
    }
    TWireProjectTree* Tree() const { return dynamic_cast<TWireProjectTree*>(W()->Parts().ProjectManager->Display()); }
    QString StatusText() const { return W()->findChild<QLabel*>(QStringLiteral("Lab_PageWokeStatus"))->text(); }
    std::map<QString, QKeySequence> Shortcuts() const
    {
        std::map<QString, QKeySequence> keys;
        for (QAction* a : W()->findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly))
            keys[a->objectName()] = a->shortcut();
        return keys;
    }
};

TEST_F(WindowEventsTest, RenamingTheOpenPageInTheTreeRenewsTheStatusBarWithoutReloadingThePage)
{
    ASSERT_NE(Tree(), nullptr);
    TWirePage* home = Worker()->CurrentPage();
    ASSERT_NE(home, nullptr);
    ASSERT_TRUE(StatusText().contains(home->Title()));
    // An unsaved move on the canvas: a reload would lose it.
    Click(QPointF(40, 110));
    Key(Qt::Key_Right);
    ASSERT_EQ(Com("a")->X(), 21);

    TWireTreeViewItem* item = Tree()->FindTreeViewItem(home);
    const QRect text = Tree()->ItemLayout(item).Text;
    QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(text.left() + 4, text.center().y()));
    QTest::keyClick(Tree(), Qt::Key_F2);
    QLineEdit* editor = Tree()->RenameEditor();
    ASSERT_TRUE(editor->isVisible());
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Checkout"));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();

    ASSERT_EQ(home->Title(), QStringLiteral("Checkout"));
    EXPECT_EQ(Worker()->CurrentPage(), home);
    EXPECT_TRUE(StatusText().contains(QStringLiteral(" - Checkout [ "))) << StatusText().toStdString();
    EXPECT_EQ(Com("a")->X(), 21) << "the page was not reloaded";
}

TEST_F(WindowEventsTest, ASaveStartedOutsideTheSaveCommandWritesThePagesLatestEdits)
{
    Click(QPointF(40, 110));
    Key(Qt::Key_Down);
    ASSERT_EQ(Com("a")->Y(), 101);
    const QString page = PageDom(Worker());

    // Exports and the local web server save the project through its manager directly.
    ASSERT_TRUE(W()->Parts().ProjectManager->Save());
    EXPECT_FALSE(W()->Parts().ProjectManager->CanSave());
    EXPECT_FALSE(StatusText().startsWith(QStringLiteral("Saving"))) << "the saving state ends with the save";
    EXPECT_FALSE(W()->windowTitle().contains(QLatin1Char('*'))) << W()->windowTitle().toStdString();

    ASSERT_TRUE(W()->Projects()->CloseProject(false));
    W()->OpenProjectFromFile(FFile, true);
    ASSERT_TRUE(Worker());
    ASSERT_NE(Com("a"), nullptr);
    EXPECT_EQ(Com("a")->Y(), 101);
    EXPECT_EQ(DomDifference(page, PageDom(Worker())).toStdString(), "");
}

TEST_F(WindowEventsTest, NestedSuspensionsOfTheCommandKeysGiveEveryKeyBack)
{
    const std::map<QString, QKeySequence> before = Shortcuts();
    ASSERT_EQ(before.at(QStringLiteral("Act_ProjectSave")), QKeySequence(QStringLiteral("Ctrl+S")));

    // A tool that keeps only undo and redo, then one inside it that keeps nothing.
    W()->SuspendActionShortcuts({QStringLiteral("Act_Undo"), QStringLiteral("Act_Redo")});
    EXPECT_TRUE(W()->Action(QStringLiteral("Act_ProjectSave"))->shortcut().isEmpty());
    EXPECT_FALSE(W()->Action(QStringLiteral("Act_Undo"))->shortcut().isEmpty());
    W()->SuspendActionShortcuts({});
    EXPECT_TRUE(W()->Action(QStringLiteral("Act_Undo"))->shortcut().isEmpty());
    W()->RestoreActionShortcuts();

    EXPECT_EQ(Shortcuts(), before);
    // The keys work again: Ctrl+S saves the moved shape.
    Click(QPointF(40, 110));
    Key(Qt::Key_Right);
    ASSERT_TRUE(W()->Parts().ProjectManager->CanSave());
    Key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(W()->Parts().ProjectManager->CanSave());
}

} // namespace
