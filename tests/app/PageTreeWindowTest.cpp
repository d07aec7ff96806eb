// The page tree of the shown main window driven as a user does: clone the open page with
// its keys and rename it, delete a page into the trash, drag a page to another place, save
// and open the project again.
#include "CanvasWindowFixture.h"

#include "PCommon/PageTree/UWireProjectTree.h"
#include "PCommon/Pages/UWireAbstractDocument.h"

#include <QAction>
#include <QLineEdit>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QTest>

namespace {

class PageTreeWindowTest : public CanvasWindowTest {
protected:
    void SetUp() override
    {
        OpenPageWith(QStringLiteral(
            R"(<control controlID="a" controlTypeID="Shape" x="20" y="100" w="80" h="30" zOrder="0"/>)"
            R"(<control controlID="b" controlTypeID="Shape" x="120" y="160" w="60" h="30" zOrder="1"/>)"));
    }
    TWireProjectTree* Tree() const { return dynamic_cast<TWireProjectTree*>(W()->ProjectManager()->Display()); }
    TWireAbstractDocument* Doc() const { return W()->ProjectManager()->GetDocument(); }
    TWireAbstractNode* Page(const QString& ATitle) const
    {
        for (TWirePage* page : Doc()->GetAllPages())
            if (page->Title() == ATitle)
                return page;
        return nullptr;
    }
    QPoint CaptionOf(TWireAbstractNode* ANode) const
    {
        TWireTreeViewItem* item = Tree()->FindTreeViewItem(ANode);
        const QRect text = Tree()->ItemLayout(item).Text;
        return QPoint(text.left() + 4, text.center().y());
    }
    void ClickPage(TWireAbstractNode* ANode)
    {
        QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, Qt::NoModifier, CaptionOf(ANode));
        QApplication::processEvents();
    }
    void TreeKey(Qt::Key AKey, Qt::KeyboardModifiers AModifiers = Qt::NoModifier)
    {
        QTest::keyClick(Tree(), AKey, AModifiers);
        QApplication::processEvents();
    }
    void SendToTree(QEvent::Type AType, const QPoint& APoint, Qt::MouseButtons AButtons)
    {
        QWidget* vp = Tree()->viewport();
        QMouseEvent e(AType, QPointF(APoint), QPointF(vp->mapToGlobal(APoint)),
                      AType == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, AButtons, Qt::NoModifier);
        QApplication::sendEvent(vp, &e);
    }
    QStringList TopTitles() const
    {
        QStringList titles;
        for (const TWireAbstractNode* node : Doc()->MainModule()->AllNodeItems())
            titles << node->Title();
        return titles;
    }
};

TEST_F(PageTreeWindowTest, CloneRenameDeleteAndDragPagesThenReopen)
{
    ASSERT_NE(Tree(), nullptr);
    TWireAbstractNode* home = Worker()->CurrentPage();
    ASSERT_NE(home, nullptr);
    const QString homeTitle = home->Title();
    ASSERT_EQ(TopTitles(), (QStringList{homeTitle, "Second"}));

    // Ctrl+D on the open page: the clone opens on the canvas with the page's components,
    // and its title is typed in at once.
    ClickPage(home);
    TreeKey(Qt::Key_D, Qt::ControlModifier);
    ASSERT_EQ(Doc()->GetAllPageCount(), 3);
    ASSERT_NE(Worker()->CurrentPage(), home);
    EXPECT_EQ(Root()->Count(), 2) << "the clone shows the page's components";
    QLineEdit* editor = Tree()->RenameEditor();
    ASSERT_TRUE(editor->isVisible());
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Copy"));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(Worker()->CurrentPage()->Title(), QStringLiteral("Copy"));
    EXPECT_EQ(TopTitles(), (QStringList{homeTitle, "Copy", "Second"}));

    // Delete with the question answered Yes: "Second" goes to the trash and the page
    // above it opens.
    TWireAbstractNode* second = Page(QStringLiteral("Second"));
    ClickPage(second);
    ASSERT_EQ(Worker()->CurrentPage(), second);
    QString asked;
    AnswerNextBox(&asked, "BtnYes");
    QTest::keyPress(Tree(), Qt::Key_Delete);
    QTest::keyRelease(Tree(), Qt::Key_Delete);
    QApplication::processEvents();
    EXPECT_EQ(asked, QStringLiteral("Are you sure you want to delete the selected item(s)?"));
    EXPECT_TRUE(second->IsTrashNode());
    EXPECT_EQ(TopTitles(), (QStringList{homeTitle, "Copy"}));
    EXPECT_EQ(Worker()->CurrentPage()->Title(), QStringLiteral("Copy"));

    // Drag "Copy" far right over the top item: into it, at the top as the folder is open.
    TWireAbstractNode* copy = Page(QStringLiteral("Copy"));
    const QPoint start = CaptionOf(copy);
    SendToTree(QEvent::MouseButtonPress, start, Qt::LeftButton);
    SendToTree(QEvent::MouseMove, start + QPoint(0, 8), Qt::LeftButton);
    ASSERT_TRUE(W()->IsDragDrop());
    const QRect top = Tree()->visualItemRect(Tree()->TopItem(0));
    const QPoint into(top.left() + 2 * Tree()->indentation() + 10, top.bottom() - 2);
    SendToTree(QEvent::MouseMove, into, Qt::LeftButton);
    SendToTree(QEvent::MouseMove, into + QPoint(1, 0), Qt::LeftButton);
    SendToTree(QEvent::MouseButtonRelease, into, Qt::NoButton);
    QApplication::processEvents();
    EXPECT_EQ(TopTitles(), (QStringList{"Copy", homeTitle}));

    // Saved and opened again: the order, the trash and the clone's components are kept.
    // The question box took the activation; the user comes back to the page and saves.
    FocusPage();
    Key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_FALSE(Doc()->IsModified());
    ASSERT_TRUE(W()->CloseProject(false));
    W()->OpenProjectFromFile(FFile, true);
    ASSERT_TRUE(Worker());
    EXPECT_EQ(TopTitles(), (QStringList{"Copy", homeTitle}));
    EXPECT_EQ(Doc()->GetAllPageCount(), 2);
    Tree()->OpenPage(dynamic_cast<TWirePage*>(Page(QStringLiteral("Copy"))));
    EXPECT_EQ(Worker()->CurrentPage()->Title(), QStringLiteral("Copy"));
    EXPECT_EQ(Root()->Count(), 2);
}

TEST_F(PageTreeWindowTest, ThePointerOverTheTreeBuildsTheOpenPagesThumbnailAndShowsIt)
{
    TWirePage* page = Worker()->CurrentPage();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->IsNeedMakeThumb());
    // Entering the tree renders the open page's missing thumbnail.
    QTest::mouseMove(Tree()->viewport(), QPoint(2, Tree()->viewport()->height() - 2));
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(Tree(), &enter);
    ASSERT_FALSE(page->Thumb().isNull());
    EXPECT_FALSE(page->IsNeedMakeThumb());
    // Hovering the page shows it enlarged on the window, right of the tree.
    const QPoint at = CaptionOf(page);
    QTest::mouseMove(Tree()->viewport(), at + QPoint(1, 0));
    QTest::mouseMove(Tree()->viewport(), at);
    TPageZoomer* zoomer = Tree()->PageZoomer();
    ASSERT_NE(zoomer, nullptr);
    EXPECT_TRUE(zoomer->isVisible());
    EXPECT_EQ(zoomer->parentWidget(), W());
    EXPECT_EQ(zoomer->Title(), page->Title());
    EXPECT_EQ(zoomer->size(), page->Thumb().size() + QSize(24, 24));
}

} // namespace
