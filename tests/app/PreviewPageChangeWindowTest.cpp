// Pages changed during a run, by a link and by the run's page tree: the canvas shows the
// page the run is on and nothing of the pages left before, and the stop gives the editor's
// canvas back as it was, pixel for pixel.
#include "CanvasWindowFixture.h"
#include "app/UWindowPreview.h"

#include "PCommon/PageTree/UWireSimpleProject.h"
#include "PCommon/Pages/UWireAbstractDocument.h"
#include "components/model/UWireTextComponent.h"
#include "editor/interaction/UWireInteractiveCommands.h"
#include "editor/interaction/UWireInteractiveData.h"
#include "editor/interaction/UWireLinksData.h"
#include "editor/preview/FramePreviewControllerPanel.h"
#include "editor/preview/UWireInteractiveWorker.h"

#include <QGraphicsScene>
#include <QImage>
#include <QTreeWidget>
#include <sstream>

namespace {
// A home page as a user builds one: a status bar, a table, a button, a label and a chart.
const char* const kHome =
    R"x(<control controlID="bar" controlTypeID="StatusBar(IOS)" x="0" y="0" w="400" h="20" zOrder="0"/>)x"
    R"(<control controlID="tab" controlTypeID="Table" x="20" y="60" w="300" h="150" zOrder="1"/>)"
    R"(<control controlID="btn" controlTypeID="Button" x="20" y="240" w="120" h="40" zOrder="2"/>)"
    R"(<control controlID="lab" controlTypeID="Label" x="200" y="250" w="120" h="24" zOrder="3"/>)"
    R"(<control controlID="cha" controlTypeID="ColumnChartEx" x="360" y="60" w="260" h="200" zOrder="4"/>)";
// The page the button links to: one label, where the home page has its table.
const char* const kDetails = R"(<control controlID="det" controlTypeID="Label" x="40" y="100" w="160" h="24" zOrder="0"/>)";

// Where two pictures differ, as "N pixels in (x,y wxh)"; empty when they are the same.
std::string PictureDifference(const QImage& A, const QImage& B)
{
    if (A.size() != B.size())
        return QStringLiteral("sizes %1x%2 and %3x%4")
            .arg(A.width())
            .arg(A.height())
            .arg(B.width())
            .arg(B.height())
            .toStdString();
    int pixels = 0;
    QRect where;
    for (int y = 0; y < A.height(); ++y)
        for (int x = 0; x < A.width(); ++x)
            if (A.pixel(x, y) != B.pixel(x, y)) {
                ++pixels;
                where |= QRect(x, y, 1, 1);
            }
    if (pixels == 0)
        return std::string();
    return QStringLiteral("%1 pixels in (%2,%3 %4x%5)")
        .arg(pixels)
        .arg(where.x())
        .arg(where.y())
        .arg(where.width())
        .arg(where.height())
        .toStdString();
}
} // namespace

class PreviewPageChangeTest : public CanvasWindowTest {
protected:
    void SetUp() override
    {
        OpenPageWith(QString::fromLatin1(kHome));
        if (HasFatalFailure())
            return;
        FHome = Worker()->CurrentPage();
        for (TWirePage* p : W()->Parts().ProjectManager->GetDocument()->GetAllPages())
            if (p->Title() == "Second")
                FDetails = p;
        ASSERT_TRUE(FHome && FDetails);
        // The details page gets its label as the user puts it there, then the home page
        // comes back with its button linked to it.
        ASSERT_TRUE(OpenPageFromTree(FDetails));
        Root()->CreateComItemsByXMLStr(QStringLiteral("<c>%1</c>").arg(QLatin1String(kDetails)), nullptr, {},
                                       TCreateComFromXMLZOrderMode::zmForceEqual, false);
        qobject_cast<TWireTextComponent*>(Com("det"))->SetMultilineText(QStringLiteral("Details page"));
        ASSERT_TRUE(OpenPageFromTree(FHome));
        TWireLinks links;
        TWireLink* link = links.Add(std::make_unique<TWireLink>());
        link->SetTargetPageID(FDetails->ID());
        link->FArea.SetCoords(0, 0, 120, 40);
        TWireComponent* btn = Com("btn");
        btn->SetLinkContent(links.ToXmlStr());
        TInteractiveEntries* entries = btn->InteractiveEntries();
        while (entries->Count() < btn->Links()->Count())
            entries->Add(std::make_unique<TInteractiveEntry>());
        GetAppOption()->GetPreview()->IsShowControllerPanel = true;
        GetAppOption()->GetPreview()->PreviewScale = 1.0f;
        FocusPage();
    }
    TWirePreviewController* Preview() const { return W()->Parts().Preview->Controller(); }
    QString CurrentPageID() const { return Worker()->CurrentPage() ? Worker()->CurrentPage()->ID() : QString(); }
    // The canvas as the user sees it, with the pointer resting off the page.
    QImage Canvas()
    {
        QWidget* vp = Area()->viewport();
        const QPoint away(vp->width() - 2, vp->height() - 2);
        QMouseEvent move(QEvent::MouseMove, QPointF(away), QPointF(vp->mapToGlobal(away)), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(vp, &move);
        QApplication::processEvents();
        return vp->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    }
    // Components in the scene that the page's root does not hold: pictures of pages left.
    QStringList StrayComponents() const
    {
        QStringList stray;
        for (QGraphicsItem* item : Worker()->scene()->items()) {
            auto* com = dynamic_cast<TWireComponent*>(item);
            if (com && com != Root() && !Root()->isAncestorOf(com))
                stray << com->ID();
        }
        return stray;
    }
    void StartRun()
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return W()->Action("Act_Preview")->isEnabled(); }, 5000));
        FocusPage();
        StartPreviewRun();
    }
    // A click on the page's row in the run's page tree.
    void ChooseInRunTree(TWirePage* APage)
    {
        TWireSimpleProjectTree* tree = Preview()->ControllerPanel()->Tree();
        ASSERT_TRUE(tree && tree->isVisible());
        TWireTreeViewItem* item = tree->FindTreeViewItem(APage);
        ASSERT_TRUE(item);
        tree->scrollToItem(item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return CurrentPageID() == APage->ID(); }, 3000)) << APage->Title().toStdString();
        QApplication::processEvents();
    }

    TWirePage* FHome = nullptr;
    TWirePage* FDetails = nullptr;
};

TEST_F(PreviewPageChangeTest, TheRunShowsOnlyItsPageAndTheStopGivesTheCanvasBack)
{
    const QString homeDom = PageDom(Worker());
    const QImage editorHome = Canvas();
    StartRun();
    const QImage runHome = Canvas();

    // The linked button opens the details page: nothing of the home page stays.
    Click({80, 260});
    ASSERT_TRUE(QTest::qWaitFor([&] { return CurrentPageID() == FDetails->ID(); }, 3000)) << CurrentPageID().toStdString();
    EXPECT_EQ(StrayComponents().join(' ').toStdString(), "") << "after the link";
    const QImage linkedDetails = Canvas();

    // Pages chosen in the run's tree, back and forth: each shows as it did the first time.
    ChooseInRunTree(FHome);
    EXPECT_EQ(StrayComponents().join(' ').toStdString(), "") << "home from the tree";
    EXPECT_EQ(PictureDifference(runHome, Canvas()), "") << "home from the tree";
    ChooseInRunTree(FDetails);
    EXPECT_EQ(PictureDifference(linkedDetails, Canvas()), "") << "details from the tree";
    ChooseInRunTree(FHome);

    // Esc: the editor's canvas is what it was before the run.
    StopPreviewRun();
    ASSERT_EQ(CurrentPageID(), FHome->ID());
    EXPECT_EQ(StrayComponents().join(' ').toStdString(), "") << "after the stop";
    EXPECT_EQ(PictureDifference(editorHome, Canvas()), "") << "editor after the stop";
    EXPECT_EQ(DomDifference(homeDom, PageDom(Worker())).toStdString(), "");

    // A run started on the details page itself shows it as the link did.
    ASSERT_TRUE(OpenPageFromTree(FDetails));
    StartRun();
    ASSERT_EQ(CurrentPageID(), FDetails->ID());
    EXPECT_EQ(PictureDifference(linkedDetails, Canvas()), "") << "details by the link";
    StopPreviewRun();
    EXPECT_EQ(StrayComponents().join(' ').toStdString(), "") << "after the second stop";
}

// A run at the zooms a user picks, a button pressed again and again while a looping move
// plays on another component: after the stop the page and its stored form are as before.
class PreviewRunKeepsPageTest : public CanvasWindowTest {
protected:
    void SetUp() override
    {
        OpenPageWith(QStringLiteral(
            R"(<control controlID="btn" controlTypeID="Button" x="40" y="40" w="120" h="40" zOrder="0"/>)"
            R"(<control controlID="lab" controlTypeID="Label" x="300" y="300" w="100" h="24" zOrder="1"/>)"
            R"(<control controlID="box" controlTypeID="Shape" x="300" y="100" w="60" h="60" zOrder="2"/>)"));
    }
    // A looping move of the label by 50 to the right, started by AEvent of ASource.
    void AddLoopingMove(const QString& ASource, const QString& AEvent)
    {
        TWireComponent* source = Com(ASource);
        TInteractiveRecord rec = source->AddInteractiveCmd(source->InteractiveEntries()->Item(0), AEvent, Com("lab"),
                                                           QStringLiteral("Move"), true);
        ASSERT_TRUE(rec.Command);
        for (const auto& [name, value] : {std::pair{QStringLiteral("AniLoop"), QVariant(true)},
                                          std::pair{QStringLiteral("ByX"), QVariant(QStringLiteral("50"))}}) {
            if (TInteractiveCommandParam* p = rec.Command->FParams.Find(name))
                p->Value = value;
            else
                rec.Command->FParams.Add(name, value);
        }
    }
    // The page as its document stores it.
    QString StoredPage() const
    {
        pugi::xml_node controls = Worker()->CurrentPage()->PageDocument()->GetControlsData();
        std::ostringstream out;
        controls.print(out);
        return CanonicalXml(QString::fromStdString(out.str()));
    }
};

TEST_F(PreviewRunKeepsPageTest, PressesDuringALoopingMoveLeaveNoTraceAtAnyZoom)
{
    struct TCase {
        const char* Name;
        const char* Starter; // the component whose event starts the move
        const char* Event;
        float RunScale;      // the run's zoom
        bool EditorAtHalf;   // the editor zoomed out to 50 % before the run
    };
    const TCase cases[] = {
        {"move by the button, run at 50 %", "btn", "atClick", 0.5f, false},
        {"move on load, run at 50 %", "box", "atLoad", 0.5f, false},
        {"move on load, run at 100 %", "box", "atLoad", 1.0f, false},
        {"move on load, editor at 50 %", "box", "atLoad", 1.0f, true},
        {"move by the button, editor at 50 %", "btn", "atClick", 0.5f, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        AddLoopingMove(QString::fromLatin1(c.Starter), QString::fromLatin1(c.Event));
        if (HasFatalFailure())
            return;
        FocusPage();
        Key(Qt::Key_1, Qt::ControlModifier);
        for (int i = 0; c.EditorAtHalf && Worker()->ScaleValue() > 0.5f && i < 10; ++i)
            Key(Qt::Key_Minus, Qt::ControlModifier);
        ASSERT_FLOAT_EQ(Worker()->ScaleValue(), c.EditorAtHalf ? 0.5f : 1.0f);
        const QString page = PageDom(Worker());
        GetAppOption()->GetPreview()->PreviewScale = c.RunScale;
        ASSERT_TRUE(QTest::qWaitFor([&] { return W()->Action("Act_Preview")->isEnabled(); }, 5000));
        FocusPage();
        StartPreviewRun();
        for (int i = 0; i < 5; ++i)
            Click({100, 60});
        ASSERT_TRUE(QTest::qWaitFor([&] { return GetInteractiveManager()->IsRunning(); }, 3000));
        StopPreviewRun();
        EXPECT_FLOAT_EQ(Worker()->ScaleValue(), c.EditorAtHalf ? 0.5f : 1.0f);
        EXPECT_EQ(DomDifference(page, PageDom(Worker())).toStdString(), "") << "the components";
        EXPECT_EQ(DomDifference(page, StoredPage()).toStdString(), "") << "the page's stored form";
        // The next case starts from a page without this move.
        for (const QString& id : {QStringLiteral("btn"), QStringLiteral("box")})
            Com(id)->InteractiveEntries()->Item(0)->FData.FEventItems.Items.clear();
    }
}
