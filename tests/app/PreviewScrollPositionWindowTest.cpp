// A page's scroll position in the running prototype: a web page or a whiteboard scrolled
// by the user, left by a link and come back to by a link, shows where it was left (a web
// page its height only, starting at the left again); a zoom from the run's panel takes
// the page back to its top.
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

// A page larger than the window both ways; the home page's "go" button lies below the first
// screen, the second page's "back" button at its top.
const QSize kPageSize(2400, 2400);

QString ButtonXml(const char* AID, int AX, int AY)
{
    return QStringLiteral(R"(<control controlID="%1" controlTypeID="Button" x="%2" y="%3" w="120" h="40" zOrder="0"/>)")
        .arg(QLatin1String(AID))
        .arg(AX)
        .arg(AY);
}

class PreviewScrollPositionTest : public CanvasWindowTest, public ::testing::WithParamInterface<TScrollCase> {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        StartSignedInWindow();
        const QString file = FFiles.file(QStringLiteral("Scroll.wf"));
        {
            TProjectManager manager;
            IProjectEvents listener;   // agrees to every save
            manager.Events()->RegisterEvents(&listener);
            TWireProjectParams params;
            params.Create(GetParam().Platform, QSizeF());
            params.FDefaultPageSize = kPageSize;
            ASSERT_TRUE(manager.CreateNew(nullptr, nullptr, params));
            manager.GetDocument()->AddPage(manager.GetDocument()->MainModule(), QStringLiteral("Second"));
            for (TWirePage* p : manager.GetDocument()->GetAllPages())
                p->PageDocument()->SetPageSize(kPageSize);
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
        AddLinkedButton(ButtonXml("go", 200, 900), "go", FSecond);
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

TEST_P(PreviewScrollPositionTest, APageComesBackWhereItWasLeft)
{
    StartPreviewRun();
    ASSERT_EQ(CurrentPageID(), FHome->ID());
    // The user scrolls down until the link shows, and a little to the right.
    for (int i = 0; i < 40 && !InView(QStringLiteral("go")); ++i)
        Wheel(false);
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

INSTANTIATE_TEST_SUITE_P(Platforms, PreviewScrollPositionTest,
                         ::testing::Values(TScrollCase{"Web", TWirePlatform::WtWeb, false},
                                           TScrollCase{"Whiteboard", TWirePlatform::WtBlank, true}),
                         [](const ::testing::TestParamInfo<TScrollCase>& AInfo) { return std::string(AInfo.param.Name); });

} // namespace
