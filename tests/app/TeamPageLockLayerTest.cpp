// The lock layers of a team page in the running editor: a page the user does not hold lies
// under a layer on the canvas, the inspector and the outline; "Click here to edit." on the
// canvas asks the team service (the stand-in) for the page's lock.
#include "CanvasWindowFixture.h"

#include "TeamStandIn.h"
#include "support/ToastSupport.h"
#include "PCommon/PageTree/UWireProjectTree.h"
#include "PCommon/Pages/UDocumentParams.h"
#include "PCommon/Pages/UProjectEnterprise.Helper.h"
#include "Tavren/UWireNotices.h"
#include "editor/canvas/UWireLockLayer.h"
#include "editor/canvas/UWireRulers.h"
#include "editor/inspector/UPropPanelContainer.h"
#include "editor/outline/FrameOutlineTree.h"

#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolTip>
#include <QWindow>

namespace {

class TeamPageLockLayerTest : public CanvasWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        FTeam.Start();
        ASSERT_FALSE(HasFatalFailure());
        TAccountService* a = FTeam.Accounts();
        FAnn = a->AddUser("ann@example.com", "secret1", "Ann");
        FBob = a->AddUser("bob@example.com", "secret2", "Bob");
        SeedTeamProject(a, "S1", { { FAnn, "owner" }, { FBob, "member" } });
        ASSERT_TRUE(TTeamStandIn::SignIn(QStringLiteral("ann@example.com"), QStringLiteral("secret1")));
        RegisterInstances();
        StartWindow();
        FFile = OpenNewProject(QStringLiteral("Team.wf"));
        ASSERT_FALSE(FFile.isEmpty());
        Root()->CreateComItemsByXMLStr(
            QStringLiteral(R"(<c><control controlID="a" controlTypeID="Shape" x="100" y="100" w="80" h="40" zOrder="0"/></c>)"),
            nullptr, {}, TCreateComFromXMLZOrderMode::zmForceEqual, false);
        Home = Worker()->CurrentPage();
        ASSERT_NE(Home, nullptr);
        for (TWirePage* page : W()->Parts().ProjectManager->GetDocument()->GetAllPages())
            if (page->Title() == QLatin1String("Second"))
                Second = page;
        ASSERT_NE(Second, nullptr);
        FocusPage();
    }
    void TearDown() override
    {
        testsupport::ClearToasts();
        MainWindowTest::TearDown();
        FTeam.Stop();
    }

    // The open project as the team service knows it: uploaded as "S1", its tree showing
    // the lock icons.
    void MakeTeamProject()
    {
        TWireDocument* document = W()->Parts().ProjectManager->GetDocument();
        document->ProjectParam()->ProjectType = TWireProjectType::ptTeamProject;
        document->EnterpriseParams()->FSyncID = QStringLiteral("S1");
        SetTeamProject(true);
        Tree()->LoadProject(true);
        Tree()->expandAll();
        QApplication::processEvents();
    }
    // Everybody's locks, asked of the stand-in and given to the pages.
    void RefreshLocks()
    {
        TProjectManager* manager = W()->Parts().ProjectManager;
        bool done = false;
        TProjectHelper::EnterpriseGetPagesLockInfo(
            manager, [manager, &done](const QList<TEnterprisePageLockInfo>& ALocks, const TEnterpriseCallBackInfo& AInfo) {
                if (AInfo.Code == 0)
                    TProjectHelper::ApplyPagesLockInfo(manager, ALocks);
                done = true;
            });
        ASSERT_TRUE(testsupport::waitUntil([&] { return done; }, 10000));
    }
    TWireProjectTree* Tree() const { return dynamic_cast<TWireProjectTree*>(W()->Parts().ProjectManager->Display()); }
    TWirePageWorkerLockLayer* CanvasLayer() const { return W()->Parts().PageWorkContainer->LockLayer(); }
    TWireLockLayer* InspectorLayer() const { return W()->Parts().PropContainer->LockLayer(); }
    TWireLockLayer* OutlineLayer() const { return W()->Parts().Outline->LockLayer(); }
    bool Selected(const QString& AID) const { return Worker()->ActiveGroup()->SelItems().contains(Com(AID)); }

    // A press and release at a point of a widget, dispatched by the window to whatever
    // lies there, as the user's pointer is.
    void ClickInWindow(QWidget* AWidget, QPoint AAt, Qt::MouseButton AButton = Qt::LeftButton)
    {
        QTest::mouseClick(W()->windowHandle(), AButton, Qt::NoModifier, AWidget->mapTo(W(), AAt));
        QApplication::processEvents();
    }
    void ClickCanvas(const QPointF& AContent, Qt::MouseButton AButton = Qt::LeftButton)
    {
        ClickInWindow(Area()->viewport(), ViewOf(AContent), AButton);
    }
    // What the pointer meets at the centre of a widget.
    QWidget* TopAt(QWidget* AWidget) const { return W()->childAt(AWidget->mapTo(W(), AWidget->rect().center())); }
    // Opens a page from the page tree with the mouse.
    void OpenFromTree(TWirePage* APage)
    {
        TWireTreeViewItem* item = Tree()->FindTreeViewItem(APage);
        ASSERT_NE(item, nullptr);
        Tree()->scrollToItem(item);
        const QRect text = Tree()->ItemLayout(item).Text;
        QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(text.left() + 4, text.center().y()));
        ASSERT_TRUE(testsupport::waitUntil([&] { return Worker()->CurrentPage() == APage; }, 5000));
        QApplication::processEvents();
    }
    // The canvas, the inspector and the outline each covered (or each open).
    void ExpectCovered(bool ACovered, const char* AWhen)
    {
        SCOPED_TRACE(AWhen);
        EXPECT_EQ(CanvasLayer()->IsLocked(), ACovered);
        EXPECT_EQ(InspectorLayer()->IsLocked(), ACovered);
        EXPECT_EQ(OutlineLayer()->IsLocked(), ACovered);
        EXPECT_EQ(W()->Parts().PageIsLocked, ACovered);
        if (ACovered) {
            EXPECT_EQ(CanvasLayer()->geometry(), Area()->viewport()->rect());
            EXPECT_EQ(InspectorLayer()->geometry(), W()->Parts().PropContainer->rect());
            EXPECT_EQ(OutlineLayer()->geometry(), W()->Parts().Outline->Tree()->viewport()->rect());
            EXPECT_EQ(TopAt(W()->Parts().PropContainer), InspectorLayer()) << "the inspector lies under its layer";
            EXPECT_EQ(TopAt(W()->Parts().Outline->Tree()->viewport()), OutlineLayer()) << "the outline lies under its layer";
        } else {
            EXPECT_NE(TopAt(Area()->viewport()), CanvasLayer());
            EXPECT_NE(TopAt(W()->Parts().PropContainer), InspectorLayer());
        }
    }
    static QStringList Toasts()
    {
        QStringList out;
        for (const testsupport::TToastSeen& t : testsupport::ShownToasts())
            out << t.Text;
        return out;
    }
    // The edit menu the canvas pops up on the right button, closed again; whether it showed.
    bool EditMenuShows()
    {
        ClickCanvas({20, 20}, Qt::RightButton);
        QWidget* popup = QApplication::activePopupWidget();
        if (popup)
            popup->close();
        QApplication::processEvents();
        return popup != nullptr;
    }

    // The hint the pointer resting on the widget brings up.
    static QString HintOf(QWidget* AWidget)
    {
        const QPoint at = AWidget->rect().center();
        QHelpEvent rest(QEvent::ToolTip, at, AWidget->mapToGlobal(at));
        QApplication::sendEvent(AWidget, &rest);
        const QString shown = QToolTip::isVisible() ? QToolTip::text() : QString();
        QToolTip::hideText();
        return shown;
    }
    // The hints of the two ruler handles new guide lines are pulled from.
    QStringList GuideHandleHints() const
    {
        return {HintOf(W()->Parts().PageWorkContainer->DefaultButton(true)), HintOf(W()->Parts().PageWorkContainer->DefaultButton(false))};
    }

    TTeamStandIn FTeam;
    std::int64_t FAnn = 0, FBob = 0;
    TWirePage* Home = nullptr;
    TWirePage* Second = nullptr;
};

TEST_F(TeamPageLockLayerTest, APageNobodyHoldsOpensCoveredUntilClickHereToEditTakesIt)
{
    Key(Qt::Key_R, Qt::ControlModifier); // the rulers, with their guide line handles
    MakeTeamProject();
    OpenFromTree(Second);
    ExpectCovered(true, "a page nobody holds opens covered");
    OpenFromTree(Home);
    ExpectCovered(true, "and so does the next");
    EXPECT_TRUE(CanvasLayer()->IsCanUnLock());
    // The rulers' guide line handles say the page is closed, not to drag.
    ASSERT_TRUE(W()->Parts().PageWorkContainer->DefaultButton(true)->isVisible());
    const QString closed = QStringLiteral("The current page can't be edited.");
    EXPECT_EQ(GuideHandleHints(), (QStringList{closed, closed}));

    // Presses never reach the page, the inspector or the outline.
    ClickCanvas({140, 120});
    EXPECT_FALSE(Selected("a"));
    ASSERT_TRUE(CanvasLayer()->IsInfoShown()) << "a click on the canvas explains";
    EXPECT_EQ(CanvasLayer()->MessageText()->text(), "The current page can't be edited.");
    EXPECT_EQ(CanvasLayer()->LockText()->text(), "Click here to edit.");
    EXPECT_TRUE(PaintsColour(CanvasLayer()->LockSign(), 0xFF444444)) << "the user may take it: dark grey";
    EXPECT_FALSE(PaintsColour(CanvasLayer()->LockSign(), 0xFFFD5402));
    QTreeWidgetItem* row = W()->Parts().Outline->ItemOf(Com("a"));
    ASSERT_NE(row, nullptr);
    QTreeWidget* outline = W()->Parts().Outline->Tree();
    ClickInWindow(outline->viewport(), outline->visualItemRect(row).center());
    EXPECT_FALSE(Selected("a")) << "the outline's row takes no click";
    EXPECT_FALSE(EditMenuShows()) << "nor does the canvas show its edit menu";

    // "Click here to edit." takes the lock for the page on the canvas.
    ClickCanvas({300, 300});
    ASSERT_TRUE(CanvasLayer()->IsInfoShown());
    QLabel* lockText = CanvasLayer()->LockText();
    ClickInWindow(lockText, lockText->rect().center());
    ASSERT_TRUE(testsupport::waitUntil([&] { return Home->IsLockedEditor() && !Home->IsLockRequest(); }, 10000));
    EXPECT_EQ(FTeam.Locks(), (std::map<QString, std::int64_t> { { Home->ID(), FAnn } }));
    ExpectCovered(false, "the page is the user's");
    const QString drag = QStringLiteral("Drag to add a guideline");
    EXPECT_EQ(GuideHandleHints(), (QStringList{drag, drag})) << "the handles' hints follow the lock";
    ClickCanvas({140, 120});
    EXPECT_TRUE(Selected("a")) << "editing works";
    EXPECT_TRUE(EditMenuShows());

    // A lock list that names the page the user holds never closes it on the way.
    ClickCanvas({140, 120});
    ASSERT_TRUE(Selected("a"));
    RefreshLocks();
    ExpectCovered(false, "after the lock list came again");
    EXPECT_TRUE(Selected("a")) << "the selection stays";
}

TEST_F(TeamPageLockLayerTest, APageAnotherMemberHoldsShowsTheRedSignAndStaysCovered)
{
    FTeam.HoldOnService(Home, FBob);
    MakeTeamProject();
    RefreshLocks();
    ExpectCovered(true, "the lock list names another member");
    EXPECT_FALSE(CanvasLayer()->IsCanUnLock());

    ClickCanvas({140, 120});
    EXPECT_FALSE(Selected("a"));
    ASSERT_TRUE(CanvasLayer()->IsInfoShown());
    EXPECT_TRUE(PaintsColour(CanvasLayer()->LockSign(), 0xFFFD5402)) << "the user may not take it: orange-red";

    FTeam.Server()->clearRecorded();
    QLabel* lockText = CanvasLayer()->LockText();
    ClickInWindow(lockText, lockText->rect().center());
    ASSERT_TRUE(testsupport::waitUntil([&] { return !Toasts().isEmpty(); }, 10000));
    EXPECT_EQ(Toasts().first(), "Unable to get the editing permission for this page is being edited by others.");
    EXPECT_TRUE(FTeam.Asked("/coprojectlock/getlocks")) << "the locks were asked for again";
    EXPECT_FALSE(FTeam.Asked("/coprojectlock/lock")) << "a page another member holds is not asked for";
    EXPECT_EQ(FTeam.Locks(), (std::map<QString, std::int64_t> { { Home->ID(), FBob } }));
    ExpectCovered(true, "the page stays closed");
    EXPECT_FALSE(CanvasLayer()->IsCanUnLock());
}

// The outline in use when the cover comes: the hover mark, the open name editor and the
// keyboard focus go; while covered, neither the pointer nor keys reach its rows.
TEST_F(TeamPageLockLayerTest, ACoveredOutlineMarksNoHoveredRowAndTakesNoKeys)
{
    TOutlineTreeView* view = W()->Parts().Outline;
    view->Load();
    QApplication::processEvents();
    QTreeWidget* outline = view->Tree();
    const auto rowAt = [&] { return outline->visualItemRect(view->ItemOf(Com("a"))).center(); };
    // Two moves: a move to where the pointer already is (an earlier test may have left it
    // there) is no move at all.
    const auto hoverRow = [&] {
        const QPoint row = outline->viewport()->mapTo(W(), rowAt());
        QTest::mouseMove(W()->windowHandle(), row + QPoint(1, 1));
        QApplication::processEvents();
        QTest::mouseMove(W()->windowHandle(), row);
        QApplication::processEvents();
    };
    const auto outlineHasFocus = [&] {
        QWidget* focus = QApplication::focusWidget();
        return focus && (focus == outline || outline->isAncestorOf(focus));
    };
    const auto rowMarked = [&] {
        return view->ItemOf(Com("a"))->data(TOutlineTreeView::ColName, TOutlineTreeView::RoleHovered).toBool();
    };

    // Open: the row under the pointer is marked, a click gives the rows the keys, F2 opens
    // the name editor and the user types into it.
    hoverRow();
    ASSERT_TRUE(Com("a")->IsHovered());
    ASSERT_TRUE(rowMarked());
    ClickInWindow(outline->viewport(), rowAt());
    ASSERT_TRUE(Selected("a"));
    ASSERT_TRUE(outlineHasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_TRUE(editor) << "F2 opens the name editor";
    const QString caption = Com("a")->Caption();
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, "Typed");

    MakeTeamProject();
    RefreshLocks();
    ExpectCovered(true, "the page is nobody's");
    EXPECT_FALSE(Com("a")->IsHovered()) << "the cover takes the hover mark away";
    EXPECT_FALSE(rowMarked());
    EXPECT_FALSE(outlineHasFocus()) << "the rows give up the keyboard";
    EXPECT_FALSE(static_cast<TOutlineTree*>(outline)->IsEditingRow()) << "the name editor closes";
    ASSERT_TRUE(testsupport::waitUntil([&] { return view->ItemOf(Com("a")) != nullptr; }));
    EXPECT_EQ(Com("a")->Caption(), caption) << "the typed name is not applied to a page the user does not hold";

    // The pointer over a row marks nothing.
    hoverRow();
    EXPECT_FALSE(Com("a")->IsHovered());
    EXPECT_FALSE(rowMarked());

    // Keys, whether typed now or sent to the rows themselves, change nothing.
    const QString page = PageDom(Worker());
    QTreeWidgetItem* current = outline->currentItem();
    for (QWidget* target : {QApplication::focusWidget() ? QApplication::focusWidget() : static_cast<QWidget*>(W()),
                            static_cast<QWidget*>(outline)}) {
        for (Qt::Key key : {Qt::Key_F2, Qt::Key_Down, Qt::Key_Delete}) {
            QTest::keyClick(target, key);
            QApplication::processEvents();
        }
        EXPECT_FALSE(static_cast<TOutlineTree*>(outline)->IsEditingRow());
        EXPECT_EQ(outline->currentItem(), current) << "the arrow keys move no row";
    }
    EXPECT_TRUE(Com("a"));
    EXPECT_EQ(DomDifference(page, PageDom(Worker())), QString());
}

TEST_F(TeamPageLockLayerTest, APersonalProjectIsNeverCovered)
{
    // Even a stray notice that the page may not be edited closes nothing outside a team.
    emit WireNotices()->PageLocked(TWirePageLockedMessage(false));
    ExpectCovered(false, "a personal project after a notice");
    OpenFromTree(Second);
    OpenFromTree(Home);
    ExpectCovered(false, "a personal project's pages");
    ClickCanvas({140, 120});
    EXPECT_TRUE(Selected("a"));
}

TEST_F(TeamPageLockLayerTest, APreviewRunsOverACoveredPageAndTheCoverComesBack)
{
    MakeTeamProject();
    RefreshLocks();
    ExpectCovered(true, "before the preview");
    StartPreviewRun();
    EXPECT_FALSE(CanvasLayer()->IsLocked()) << "a preview edits nothing: the canvas takes the pointer";
    StopPreviewRun();
    ExpectCovered(true, "after the preview");
}

TEST_F(TeamPageLockLayerTest, ClosingTheProjectOpensTheLayers)
{
    MakeTeamProject();
    RefreshLocks();
    ExpectCovered(true, "with the project open");
    ASSERT_TRUE(W()->Projects()->CloseProject(false));
    EXPECT_FALSE(CanvasLayer()->IsLocked());
    EXPECT_FALSE(InspectorLayer()->IsLocked());
    EXPECT_FALSE(OutlineLayer()->IsLocked());
    EXPECT_FALSE(W()->Parts().PageIsLocked);
}

} // namespace
