// Link dragging on the shown window: the user presses the link bar beside a selected
// button and drags the rubber line onto a page of the page tree, onto nothing, or lets the
// pointer rest on the bar to see where its link points.
#include "CanvasWindowFixture.h"

#include "PCommon/PageTree/UWireTreeView.h"
#include "PCommon/Pages/UWireAbstractDocument.h"
#include "components/model/UAppRuntimeOptions.h"
#include "editor/canvas/UWireLinks.h"
#include "editor/interaction/UWireLinksData.h"
#include "editor/preview/UWireLinkDragManager.h"
#include "support/PointerMoves.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDialog>
#include <QWindow>

namespace {
const QString kButton = QStringLiteral(
    R"(<control controlID="B1" controlTypeID="Button" x="120" y="140" w="160" h="50" zOrder="1" text="Go"/>)");
} // namespace

class LinkDragWindowTest : public CanvasWindowTest {
protected:
    void SetUp() override
    {
        OpenPageWith(kButton);
        GetAppOption()->GetWorker()->IsDisplayBadLinkFrm = true;
        GetAppOption()->GetWorker()->IsShowComInteractiveTargetFlag = true;
        Click(Bounds(QStringLiteral("B1")).center());
    }
    QWindow* Win() const { return W()->windowHandle(); }
    TWireLinkDragButtonBar* Bar() const
    {
        for (TWireLinkDragButtonBar* bar : Worker()->LinkDragButtonbarList())
            if (bar->isVisible())
                return bar;
        return nullptr;
    }
    TWireLink* Link() const { return Com(QStringLiteral("B1"))->Links()->Item(0); }
    TWirePage* Second() const
    {
        TWireAbstractDocument* doc = W()->ProjectManager()->GetDocument();
        for (TWirePage* page : doc->GetAllPages())
            if (page->Title() == QLatin1String("Second"))
                return page;
        return nullptr;
    }
    TWireTreeView* Tree() const
    {
        return qobject_cast<TWireTreeView*>(W()->ProjectManager()->Display()->GetControl());
    }
    // The centre of the page's row, in window coordinates.
    QPoint RowCenter(TWirePage* APage) const
    {
        TWireTreeView* tree = Tree();
        const QRect r = tree->visualItemRect(tree->FindTreeViewItem(APage));
        return tree->viewport()->mapTo(W(), r.center());
    }
    QPoint WindowPointOf(const QPointF& AContent) const { return Area()->viewport()->mapTo(W(), ViewOf(AContent)); }
    int Steps() const { return Worker()->GetUndoManager()->CurrentPage()->Header(); }
    // Press on the bar, moves through the points, release at the last one.
    void DragBarTo(const QList<QPoint>& AThrough)
    {
        TWireLinkDragButtonBar* bar = Bar();
        ASSERT_TRUE(bar);
        const QPoint start = bar->WindowCenter().toPoint();
        MovePointer(W(), start);
        QTest::mousePress(Win(), Qt::LeftButton, Qt::NoModifier, start);
        for (const QPoint& p : AThrough)
            QTest::mouseMove(Win(), p);
        QTest::mouseRelease(Win(), Qt::LeftButton, Qt::NoModifier, AThrough.last());
        // The drop runs once the release is handled.
        QApplication::processEvents();
        QApplication::processEvents();
    }
};

TEST_F(LinkDragWindowTest, DraggingTheBarOntoAPageLinksItAsOneUndoStep)
{
    TWirePage* second = Second();
    ASSERT_TRUE(second);
    ASSERT_TRUE(Bar()) << "a selected button shows its link bar";
    ASSERT_TRUE(Tree() && Tree()->isVisible());
    const int before = Steps();
    const QPoint row = RowCenter(second);
    TWireLinkDragManager* manager = nullptr;
    // Half way the rubber line is shown and the drag flag is up; over the row it turns red.
    TWireLinkDragButtonBar* bar = Bar();
    const QPoint start = bar->WindowCenter().toPoint();
    MovePointer(W(), start);
    QTest::mousePress(Win(), Qt::LeftButton, Qt::NoModifier, start);
    QTest::mouseMove(Win(), (start + row) / 2);
    manager = W()->LinkDragManager();
    ASSERT_TRUE(manager && manager->Sniffer());
    EXPECT_TRUE(manager->Sniffer()->isVisible());
    EXPECT_TRUE(TAppRuntimeOptions::IsTrue(QStringLiteral("isLinkDraging")));
    QTest::mouseMove(Win(), row);
    EXPECT_EQ(manager->Sniffer()->ActiveItem().Kind, TLinkDragTarget::TKind::PageRow);
    EXPECT_EQ(manager->Sniffer()->LineColor().rgb(), QColor::fromRgba(0xFFFE4066).rgb());
    QTest::mouseRelease(Win(), Qt::LeftButton, Qt::NoModifier, row);
    QApplication::processEvents();
    QApplication::processEvents();

    EXPECT_FALSE(manager->Sniffer()->isVisible());
    EXPECT_FALSE(TAppRuntimeOptions::IsTrue(QStringLiteral("isLinkDraging")));
    EXPECT_EQ(Link()->TargetPageID(), second->ID());
    EXPECT_EQ(Link()->FTitle, second->Title());
    EXPECT_EQ(Steps(), before + 1);
    EXPECT_TRUE(W()->PageWorker()->CurrentPage()->IsModified());
    // The target page knows the link that points at it.
    ASSERT_TRUE(second->LinkSources());
    EXPECT_TRUE(second->LinkSources()->FindComLinkSource(Worker()->CurrentPage()->ID(), QStringLiteral("B1")));

    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(Link()->TargetPageID().isEmpty());
    Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Link()->TargetPageID(), second->ID());

    const QString target = second->ID();
    SaveAndReopenEqual();
    TWireComponent* button = Com(QStringLiteral("B1"));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->Links()->Item(0)->TargetPageID(), target);
}

TEST_F(LinkDragWindowTest, ADropOnNothingChangesNothingAndPromptsUntilTold)
{
    const int before = Steps();
    const QString links = Com(QStringLiteral("B1"))->GetLinkListXMLStr();
    // An empty spot of the page, far from the button.
    const QPoint empty = WindowPointOf({150, 350});
    QString text;
    // The user ticks "don't prompt again" and closes the box.
    testsupport::OnModal([&text](QDialog* ABox) {
        text = BoxText(ABox);
        if (auto* check = ABox->findChild<QCheckBox*>(QStringLiteral("CheckBox")))
            QTest::mouseClick(check, Qt::LeftButton, Qt::NoModifier, QPoint(4, check->height() / 2));
        if (auto* ok = ABox->findChild<QAbstractButton*>(QStringLiteral("BtnOk")))
            QTest::mouseClick(ok, Qt::LeftButton);
        else
            ABox->reject();
    });
    DragBarTo({empty + QPoint(-20, -20), empty});
    EXPECT_EQ(text, MessageTexts[msgLinkNoTargetPage]);
    EXPECT_FALSE(GetAppOption()->GetWorker()->IsDisplayBadLinkFrm);
    EXPECT_EQ(Steps(), before);
    EXPECT_EQ(Com(QStringLiteral("B1"))->GetLinkListXMLStr(), links);
    // Told once, the next empty drop asks nothing (an open box would fail the test).
    Click(Bounds(QStringLiteral("B1")).center());
    DragBarTo({empty});
    EXPECT_EQ(Steps(), before);
    EXPECT_EQ(Com(QStringLiteral("B1"))->GetLinkListXMLStr(), links);
}

TEST_F(LinkDragWindowTest, RestingOnTheBarShowsWhereItsLinkPoints)
{
    TWirePage* second = Second();
    ASSERT_TRUE(second);
    const auto hoverBar = [this] {
        TWireLinkDragButtonBar* bar = Bar();
        EXPECT_TRUE(bar);
        if (bar)
            MovePointer(W(), bar->WindowCenter().toPoint());
        QApplication::processEvents();
    };
    const auto pageIndicators = [this] {
        TWireLinkDragManager* manager = W()->LinkDragManager();
        TWireLinkTargetIndicatorLayer* layer = manager ? manager->IndicatorLayer() : nullptr;
        int n = 0;
        if (layer && layer->isVisible())
            for (const TLinkTargetIndicatorRec& r : layer->Indicators())
                n += r.Visible && r.TargetIsPage ? 1 : 0;
        return n;
    };
    // Without a link target nothing is shown.
    hoverBar();
    EXPECT_EQ(pageIndicators(), 0);

    DragBarTo({RowCenter(second)});
    ASSERT_EQ(Link()->TargetPageID(), second->ID());
    Click(Bounds(QStringLiteral("B1")).center());
    hoverBar();
    EXPECT_EQ(pageIndicators(), 1);
    // The arrow ends at the page's row.
    const TLinkTargetIndicatorRec rec = W()->LinkDragManager()->IndicatorLayer()->Indicators().first();
    const QRect row = Tree()->visualItemRect(Tree()->FindTreeViewItem(second));
    EXPECT_EQ(rec.TargetBound.toRect(), QRect(Tree()->viewport()->mapTo(W(), row.topLeft()), row.size()));

    // Leaving the bar hides it; undoing the link leaves nothing to show.
    MovePointer(W(), WindowPointOf({150, 350}));
    EXPECT_EQ(pageIndicators(), 0);
    Key(Qt::Key_Z, Qt::ControlModifier);
    hoverBar();
    EXPECT_EQ(pageIndicators(), 0);
}
