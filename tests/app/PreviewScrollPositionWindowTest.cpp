// A page's scroll position in the running prototype: a web page or a whiteboard scrolled
// by the user, left by a link and come back to by a link, shows where it was left (a web
// page its height only, starting at the left again); a page the run has not shown yet
// starts where the editor last showed it, or at its top, never at the page it came from's
// place; a zoom from the run's panel takes the page back to its top.
#include "CanvasWindowFixture.h"
#include "app/UWindowPreview.h"

#include "PCommon/Pages/UWireDocument.h"
#include "editor/interaction/UWireInteractiveData.h"
#include "editor/interaction/UWireLinksData.h"
#include "Libs/KvComs/KvPercentCombo.h"
#include "editor/preview/FramePreviewControllerPanel.h"

#include <QScrollBar>
#include <QWheelEvent>

namespace {

struct TScrollCase {
    const char* Name;
    TWirePlatform Platform;
    bool KeepsHorizontal;   // the horizontal position comes back too
};

std::ostream& operator<<(std::ostream& AOut, const TScrollCase& ACase) { return AOut << ACase.Name; }

QString ButtonXml(const char* AID, int AX, int AY)
{
    return QStringLiteral(R"(<control controlID="%1" controlTypeID="Button" x="%2" y="%3" w="120" h="40" zOrder="0"/>)")
        .arg(QLatin1String(AID))
        .arg(AX)
        .arg(AY);
}

// A saved project of two pages of one size, "go" on the home page linking to "Second"
// and "back" at the top of "Second" linking home, opened in the signed-in window.
class PreviewScrollFixture : public CanvasWindowTest {
protected:
    void Build(TWirePlatform APlatform, const QSize& APageSize, const QPoint& AGoAt)
    {
        MainWindowTest::SetUp();
        StartSignedInWindow();
        const QString file = FFiles.file(QStringLiteral("Scroll.wf"));
        {
            TProjectManager manager;
            IProjectEvents listener;   // agrees to every save
            manager.Events()->RegisterEvents(&listener);
            TWireProjectParams params;
            params.Create(APlatform, QSizeF());
            params.FDefaultPageSize = APageSize;
            ASSERT_TRUE(manager.CreateNew(nullptr, nullptr, params));
            manager.GetDocument()->AddPage(manager.GetDocument()->MainModule(), QStringLiteral("Second"));
            for (TWirePage* p : manager.GetDocument()->GetAllPages())
                p->PageDocument()->SetPageSize(APageSize);
            AnswerSaveAs(file);
            ASSERT_TRUE(manager.Save());
            AnswerSaveAs(QString());
        }
        W()->OpenProjectFromFile(file, true);
        ASSERT_TRUE(Worker());
        FHome = Worker()->CurrentPage();
        for (TWirePage* p : W()->Parts().ProjectManager->GetDocument()->GetAllPages())
            if (p->Title() == QLatin1String("Second"))
                FSecond = p;
        ASSERT_TRUE(FHome && FSecond);
        ASSERT_TRUE(OpenPageFromTree(FSecond));
        AddLinkedButton(ButtonXml("back", 40, 40), "back", FHome);
        ASSERT_TRUE(OpenPageFromTree(FHome));
        AddLinkedButton(ButtonXml("go", AGoAt.x(), AGoAt.y()), "go", FSecond);
        GetAppOption()->GetPreview()->IsShowControllerPanel = true;
        GetAppOption()->GetPreview()->PreviewScale = 1.0f;
        Worker()->ScrollArea()->SetPosValue(QPointF(0, 0));
        FocusPage();
    }
    void AddLinkedButton(const QString& AXml, const char* AID, TWirePage* ATarget)
    {
        Root()->CreateComItemsByXMLStr(QStringLiteral("<c>%1</c>").arg(AXml), nullptr, {},
                                       TCreateComFromXMLZOrderMode::zmForceEqual, false);
        TWireComponent* button = Com(QString::fromLatin1(AID));
        ASSERT_TRUE(button);
        TWireLinks links;
        TWireLink* link = links.Add(std::make_unique<TWireLink>());
        link->SetTargetPageID(ATarget->ID());
        link->FArea.SetCoords(0, 0, 120, 40);
        button->SetLinkContent(links.ToXmlStr());
        TInteractiveEntries* entries = button->InteractiveEntries();
        while (entries->Count() < button->Links()->Count())
            entries->Add(std::make_unique<TInteractiveEntry>());
    }
    QString CurrentPageID() const { return Worker()->CurrentPage() ? Worker()->CurrentPage()->ID() : QString(); }
    // One notch of the wheel over the page, down or (with Shift) to the right.
    void Wheel(bool ASideways)
    {
        QWidget* vp = Area()->viewport();
        const QPointF local(vp->width() / 2.0, vp->height() / 2.0);
        QWheelEvent e(local, vp->mapToGlobal(local), QPoint(), QPoint(0, -120), Qt::NoButton,
                      ASideways ? Qt::ShiftModifier : Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(vp, &e);
        QApplication::processEvents();
    }
    // Scrolls down notch by notch until the component shows whole.
    void WheelUntilInView(const QString& AID)
    {
        for (int i = 0; i < 200 && !InView(AID); ++i)
            Wheel(false);
        ASSERT_TRUE(InView(AID)) << AID.toStdString();
    }
    // Whether the component shows whole in the page's view.
    bool InView(const QString& AID) const
    {
        const QRectF r = Bounds(AID);
        return Area()->viewport()->rect().contains(QRect(ViewOf(r.topLeft()), ViewOf(r.bottomRight())));
    }
    void FollowLink(const char* AID, TWirePage* ATarget)
    {
        ASSERT_TRUE(InView(QString::fromLatin1(AID))) << AID;
        Click(Bounds(QString::fromLatin1(AID)).center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return CurrentPageID() == ATarget->ID(); }, 5000)) << AID;
        QApplication::processEvents();
    }

    TWirePage* FHome = nullptr;
    TWirePage* FSecond = nullptr;
};

class PreviewScrollPositionTest : public PreviewScrollFixture, public ::testing::WithParamInterface<TScrollCase> {
protected:
    // A page larger than the window both ways; the home page's "go" button lies below the
    // first screen, the second page's "back" button at its top.
    void SetUp() override { Build(GetParam().Platform, QSize(2400, 2400), QPoint(200, 900)); }
};

TEST_P(PreviewScrollPositionTest, APageComesBackWhereItWasLeft)
{
    StartPreviewRun();
    ASSERT_EQ(CurrentPageID(), FHome->ID());
    // The user scrolls down until the link shows, and a little to the right.
    WheelUntilInView(QStringLiteral("go"));
    Wheel(true);
    const QPointF left = Area()->PosValue();
    ASSERT_GT(left.y(), 0);
    ASSERT_GT(left.x(), 0);
    ASSERT_TRUE(InView(QStringLiteral("go")));

    FollowLink("go", FSecond);
    EXPECT_EQ(Area()->PosValue(), QPointF(0, 0)) << "the second page was never scrolled";
    FollowLink("back", FHome);
    const QPointF back = Area()->PosValue();
    EXPECT_EQ(back.y(), left.y());
    EXPECT_EQ(back.x(), GetParam().KeepsHorizontal ? left.x() : 0);

    // Later layouts of the same page (an option of the run's panel) leave where the user
    // scrolled since; a zoom typed into the panel takes the page back to its top.
    Wheel(false);
    const QPointF moved = Area()->PosValue();
    ASSERT_NE(moved, back);
    TFrame_PreviewControllerPanel* panel = W()->Parts().Preview->Controller()->ControllerPanel();
    ASSERT_TRUE(panel && panel->isVisible());
    QTest::mouseClick(panel->Check("Chk_ShowLinks"), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(Area()->PosValue(), moved);
    TPercentComboEdit* zoom = panel->ZoomBox();
    QTest::mouseClick(zoom->lineEdit(), Qt::LeftButton);
    zoom->lineEdit()->selectAll();
    QTest::keyClicks(zoom->lineEdit(), "50");
    QTest::keyClick(zoom->lineEdit(), Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_FLOAT_EQ(Worker()->ScaleValue(), 0.5f);
    EXPECT_EQ(Area()->PosValue(), QPointF(0, 0));
    StopPreviewRun();
}

// A long web page (1100 x 6000) whose link lies far down: the page it opens has not been
// shown in the run yet and starts where the editor last showed it, or at its top.
class PreviewLongPageScrollTest : public PreviewScrollFixture {
protected:
    void SetUp() override { Build(TWirePlatform::WtWeb, QSize(1100, 6000), QPoint(200, 2000)); }
    // Runs from the home page and follows "go" from far down the page.
    void RunAndFollowGo()
    {
        StartPreviewRun();
        ASSERT_EQ(CurrentPageID(), FHome->ID());
        WheelUntilInView(QStringLiteral("go"));
        ASSERT_GT(Area()->PosValue().y(), 1000) << "the link lies far down the page";
        FollowLink("go", FSecond);
    }
};

TEST_F(PreviewLongPageScrollTest, APageNotShownYetStartsWhereTheEditorLastShowedIt)
{
    // The user looks at the second page in the editor a little way down, then goes home.
    ASSERT_TRUE(OpenPageFromTree(FSecond));
    FocusPage();
    for (int i = 0; i < 3; ++i)
        Wheel(false);
    const QPointF edited = Area()->PosValue();
    ASSERT_GT(edited.y(), 0);
    ASSERT_TRUE(OpenPageFromTree(FHome));
    Worker()->ScrollArea()->SetPosValue(QPointF(0, 0));
    FocusPage();

    RunAndFollowGo();
    EXPECT_EQ(Area()->PosValue().y(), edited.y());
    StopPreviewRun();
}

// A run does not hand its places on to the next run: a page the new run has not shown yet
// starts where the editor last showed it, not where an earlier run left it.
TEST_F(PreviewLongPageScrollTest, ALaterRunStartsAPageWhereTheEditorLeftItNotWhereAnEarlierRunDid)
{
    RunAndFollowGo();
    ASSERT_EQ(Area()->PosValue(), QPointF(0, 0));
    // The user scrolls the second page far down, then the run ends there.
    for (int i = 0; i < 30; ++i)
        Wheel(false);
    ASSERT_GT(Area()->PosValue().y(), 1000);
    StopPreviewRun();
    ASSERT_EQ(CurrentPageID(), FHome->ID());
    EXPECT_EQ(Area()->PosValue(), QPointF(0, 0)) << "the editor's page comes back where the editor left it";
    FocusPage();
    // The next run may start once the last one has quite gone.
    ASSERT_TRUE(QTest::qWaitFor([&] { return W()->Action(QStringLiteral("Act_Preview"))->isEnabled(); }, 10000));

    RunAndFollowGo();
    EXPECT_EQ(Area()->PosValue(), QPointF(0, 0)) << "the editor never scrolled the second page";
    EXPECT_TRUE(InView(QStringLiteral("back")));
    StopPreviewRun();
}

INSTANTIATE_TEST_SUITE_P(Platforms, PreviewScrollPositionTest,
                         ::testing::Values(TScrollCase{"Web", TWirePlatform::WtWeb, false},
                                           TScrollCase{"Whiteboard", TWirePlatform::WtBlank, true}),
                         [](const ::testing::TestParamInfo<TScrollCase>& AInfo) { return std::string(AInfo.param.Name); });

} // namespace
