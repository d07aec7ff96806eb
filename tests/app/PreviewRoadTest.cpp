// The prototype run in the window: F5 starts it, a linked button opens its page, a text
// input takes typing, the navigate bar goes back, Esc stops; the page in the editor, its
// undo history and the project's modified flag are what they were before.
#include "CanvasWindowFixture.h"
#include "app/UWindowPreview.h"

#include "Libs/KvComs/UAppStatus.h"
#include "PCommon/Pages/UWireAbstractDocument.h"
#include "components/kinds/UWireScrollView.h"
#include "components/model/UWireControlXmlFixup.h"
#include "components/model/UWireTextComponent.h"
#include "editor/interaction/UWireInteractiveCommands.h"
#include "editor/interaction/UWireInteractiveData.h"
#include "editor/interaction/UWireLinksData.h"
#include "components/model/UWireDelayFreeQueue.h"
#include "components/model/UWireRootGroup.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Language/UWireLanguage.h"
#include "PCommon/PageTree/UWireSimpleProject.h"
#include "editor/preview/FramePageRemark.h"
#include "editor/preview/FramePreviewControllerPanel.h"
#include "editor/preview/FramePreviewNavigateBar.h"
#include "editor/preview/UPreviewLayers.h"
#include "editor/preview/UTextInputManager.h"
#include "editor/preview/UWireInteractiveWorker.h"
#include "editor/preview/UWirePreviewController.h"
#include "Libs/KvComs/KvPercentCombo.h"
#include "Libs/KvComs/WireColorboxs.h"
#include "support/MessageOverride.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QFile>
#include <QTemporaryDir>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>

namespace {
const char* const kPage = R"(<control controlID="btn" controlTypeID="Button" x="40" y="40" w="120" h="40" zOrder="0"/>)"
                          R"(<control controlID="inp" controlTypeID="TextInput" x="40" y="200" w="160" h="30" zOrder="1"/>)"
                          R"(<control controlID="lab" controlTypeID="Label" x="300" y="300" w="100" h="24" zOrder="2"/>)";
} // namespace

class PreviewRoadTest : public CanvasWindowTest {
protected:
    void SetUp() override
    {
        OpenPageWith(QString::fromLatin1(kPage));
        // These tests check the "Loading..." start and the pause before the next run.
        SetPreviewPauses(TPreviewPauses{});
        if (HasFatalFailure())
            return;
        for (TWirePage* p : W()->Parts().ProjectManager->GetDocument()->GetAllPages())
            if (p->Title() == "Second")
                FSecond = p;
        FFirst = Worker()->CurrentPage();
        ASSERT_TRUE(FFirst && FSecond);
    }
    void LinkButtonTo(const QString& APageID)
    {
        // As the page-link editors leave it: the link list set whole, one interaction entry
        // beside each link.
        TWireLinks links;
        TWireLink* link = links.Add(std::make_unique<TWireLink>());
        link->SetTargetPageID(APageID);
        link->FArea.SetCoords(0, 0, 120, 40);
        TWireComponent* btn = Com("btn");
        btn->SetLinkContent(links.ToXmlStr());
        TInteractiveEntries* entries = btn->InteractiveEntries();
        while (entries->Count() < btn->Links()->Count())
            entries->Add(std::make_unique<TInteractiveEntry>());
    }
    TWirePreviewController* Preview() const { return W()->Parts().Preview->Controller(); }
    // F5, then the start's "Loading..." is over and the page takes the pointer.
    void StartRun() { StartPreviewRun(); }
    void StopRunWithEscape()
    {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : W(), Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !Worker()->IsPreview(); }, 5000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !W()->Parts().Preview->Controller(); }, 5000));
    }
    QString CurrentPageID() const { return Worker()->CurrentPage() ? Worker()->CurrentPage()->ID() : QString(); }

    TWirePage* FFirst = nullptr;
    TWirePage* FSecond = nullptr;
};

TEST_F(PreviewRoadTest, ClickLinkTypeGoBackAndStopLeaveTheEditorAsItWas)
{
    LinkButtonTo(FSecond->ID());
    // The page as saved: the run may change nothing of it.
    Key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_FALSE(W()->Parts().ProjectManager->GetDocument()->IsModified());
    Click({100, 300});
    const QString before = PageDom(Worker());
    const bool couldUndo = Worker()->GetUndoManager()->CanUndo();

    Key(Qt::Key_R, Qt::ControlModifier);
    ASSERT_TRUE(W()->Parts().PageWorkContainer->IsShowRuler());
    StartRun();
    EXPECT_FALSE(W()->Parts().ToolBar->isVisible()) << "the run takes the window";
    EXPECT_FALSE(W()->Parts().PageWorkContainer->IsShowRuler());
    EXPECT_TRUE(W()->isFullScreen());
    // Editing commands rest while the prototype runs.
    EXPECT_FALSE(W()->Action("Act_Undo")->isEnabled());
    EXPECT_FALSE(W()->Action("Act_ZoomIn")->isEnabled());
    EXPECT_TRUE(W()->Action("Act_ZoomNone")->isEnabled());
    EXPECT_TRUE(Preview()->NavigateBar()->isVisible());
    EXPECT_FALSE(Worker()->SelFrame()->Visible());

    // Typing into the text input: the edit opens over it and the text goes in on a press
    // elsewhere.
    Click({100, 215});
    QLineEdit* edit = TTextInputManager::Instance()->Edit();
    ASSERT_TRUE(edit);
    ASSERT_TRUE(edit->isVisible());
    QTest::keyClicks(QApplication::focusWidget(), "abc");
    Click({500, 500});
    EXPECT_FALSE(edit->isVisible());
    EXPECT_EQ(qobject_cast<TWireTextComponent*>(Com("inp"))->GetText(), "abc");
    EXPECT_TRUE(Root()->SelItems().isEmpty()) << "a press in the run selects nothing";

    // The linked button opens the second page.
    Click({100, 60});
    ASSERT_TRUE(QTest::qWaitFor([&] { return CurrentPageID() == FSecond->ID(); }, 3000)) << CurrentPageID().toStdString();
    EXPECT_EQ(Preview()->History().BackStack(), QStringList{FFirst->ID()});

    // Back with the navigate bar.
    QTest::mouseClick(Preview()->NavigateBar()->Button("Btn_back"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return CurrentPageID() == FFirst->ID(); }, 3000)) << CurrentPageID().toStdString();
    EXPECT_EQ(Preview()->History().ForwardStack(), QStringList{FSecond->ID()});
    EXPECT_TRUE(Preview()->History().BackStack().isEmpty());

    StopRunWithEscape();
    EXPECT_EQ(CurrentPageID(), FFirst->ID());
    EXPECT_EQ(DomDifference(before, PageDom(Worker())).toStdString(), "");
    EXPECT_EQ(Worker()->GetUndoManager()->CanUndo(), couldUndo);
    EXPECT_FALSE(W()->Parts().ProjectManager->GetDocument()->IsModified());
    EXPECT_TRUE(W()->Parts().ToolBar->isVisible());
    EXPECT_FALSE(W()->isFullScreen());
    EXPECT_TRUE(W()->Parts().PageWorkContainer->IsShowRuler()) << "the rulers come back";
    EXPECT_TRUE(GetAppOption()->GetWorker()->IsShowRuler);
    EXPECT_EQ(qobject_cast<TWireTextComponent*>(Com("inp"))->GetText(), "") << "typing is not written to the page";
    // The editor edits again: a click selects.
    Click({100, 60});
    EXPECT_EQ(Root()->SelItems().size(), 1);
}

TEST_F(PreviewRoadTest, NavigateBarHistoryAndRefusals)
{
    LinkButtonTo(FSecond->ID());
    StartRun();
    QString toast;
    // Nothing to go back to yet: the run stays on the page.
    QTest::mouseClick(Preview()->NavigateBar()->Button("Btn_back"), Qt::LeftButton);
    EXPECT_EQ(CurrentPageID(), FFirst->ID());
    Click({100, 60});
    ASSERT_TRUE(QTest::qWaitFor([&] { return CurrentPageID() == FSecond->ID(); }, 3000)) << CurrentPageID().toStdString();
    // Home goes to the first page, forward then has nothing.
    QTest::mouseClick(Preview()->NavigateBar()->Button("Btn_home"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return CurrentPageID() == FFirst->ID(); }, 3000)) << CurrentPageID().toStdString();
    EXPECT_TRUE(Preview()->History().ForwardStack().isEmpty());
    // Keys on the run: Left goes back.
    QTest::keyClick(Preview()->FocusAnchor(), Qt::Key_Left);
    ASSERT_TRUE(QTest::qWaitFor([&] { return CurrentPageID() == FSecond->ID(); }, 3000)) << CurrentPageID().toStdString();
    QTest::keyClick(Preview()->FocusAnchor(), Qt::Key_Right);
    ASSERT_TRUE(QTest::qWaitFor([&] { return CurrentPageID() == FFirst->ID(); }, 3000)) << CurrentPageID().toStdString();
    // The exit button acts on its press.
    QTest::mousePress(Preview()->NavigateBar()->Button("Btn_Exit"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Worker()->IsPreview(); }, 5000));
    if (Preview())
        QTest::mouseRelease(Preview()->NavigateBar()->Button("Btn_Exit"), Qt::LeftButton);
    EXPECT_EQ(CurrentPageID(), FFirst->ID());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !W()->Parts().Preview->Controller(); }, 5000));
    // A second run right after the first waits its 1.5 s.
    Key(Qt::Key_F5);
    EXPECT_FALSE(W()->Parts().Preview->Controller());
    ASSERT_TRUE(QTest::qWaitFor([&] { return W()->Parts().Preview->CanStart(); }, 5000));
}

TEST_F(PreviewRoadTest, LinkToDeletedPageSaysSoAndForgetsTheLink)
{
    StartRun();
    // The run's button links to a page that is not in the project (any more).
    LinkButtonTo(QStringLiteral("0DEADBEEF-no-such-page"));
    QString text;
    AnswerNextBox(&text, "BtnOk");
    Click({100, 60});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !text.isEmpty(); }, 3000));
    EXPECT_TRUE(text.contains("Target page doesn't exist")) << text.toStdString();
    EXPECT_EQ(CurrentPageID(), FFirst->ID());
    ASSERT_EQ(Com("btn")->Links()->Count(), 1);
    EXPECT_FALSE(Com("btn")->Links()->Item(0)->IsValidLink()) << "the link to the missing page is emptied";
    // A second click asks no more.
    Click({100, 60});
    QTest::qWait(100);
    EXPECT_FALSE(QApplication::activeModalWidget());
    EXPECT_TRUE(Preview()->History().BackStack().isEmpty());
    StopRunWithEscape();
}

// Leaving the run frees its components soon after (once the stop's own call is over),
// not when the editor next opens a page.
TEST_F(PreviewRoadTest, TheRunsComponentsAreFreedSoonAfterTheStop)
{
    Worker()->GetRootGroup()->DelayFreeQueue()->SetDelayFreeTime(20);
    QPointer<TWireComponent> editing = Com("lab");
    StartRun();
    ASSERT_TRUE(QTest::qWaitFor([&] { return editing.isNull(); }, 5000)) << "the run builds its own components";
    QPointer<TWireComponent> run = Com("lab");
    ASSERT_FALSE(run.isNull());
    ASSERT_TRUE(run->IsPreview());
    StopRunWithEscape();
    ASSERT_NE(Com("lab"), nullptr);
    EXPECT_NE(Com("lab"), run.data()) << "the editor has the page's own components back";
    EXPECT_TRUE(QTest::qWaitFor([&] { return run.isNull(); }, 5000)) << "kept until another page opens";
    EXPECT_EQ(CurrentPageID(), FFirst->ID());
}

TEST_F(PreviewRoadTest, AWebAddressOrADocumentOpensOnTheDesktopAndAProgramNeverRuns)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto write = [&](const QString& AName, bool AExecutable) {
        QFile f(dir.filePath(AName));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\necho hello\n");
        f.close();
        if (AExecutable)
            f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
        return f.fileName();
    };
    const QString notes = write(QStringLiteral("notes.txt"), false);
    const QString script = write(QStringLiteral("start.sh"), true);
    Root()->CreateComItemsByXMLStr(
        QStringLiteral("<c><control controlID=\"doc\" controlTypeID=\"Button\" x=\"300\" y=\"40\" w=\"120\" h=\"40\" zOrder=\"3\"/>"
                       "<control controlID=\"prog\" controlTypeID=\"Button\" x=\"500\" y=\"40\" w=\"120\" h=\"40\" zOrder=\"4\"/></c>"),
        nullptr, {}, TCreateComFromXMLZOrderMode::zmForceEqual, false);
    Com("btn")->SetExternalURL(QStringLiteral("example.com/docs?page=2"));
    Com("doc")->SetExternalURL(notes);
    Com("prog")->SetExternalURL(script);
    TOpenedUrls opened;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "Open");
    StartRun();

    struct TCase {
        const char* Com;
        QPointF At;
        QString Expected; // empty: nothing goes to the desktop
    };
    const TCase cases[] = {
        {"btn", {100, 60}, QStringLiteral("http://example.com/docs?page=2")},
        {"doc", {360, 60}, QStringLiteral("notes.txt")},
        {"prog", {560, 60}, QString()},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Com);
        opened.Urls.clear();
        Click(c.At);
        if (!c.Expected.isEmpty())
            EXPECT_TRUE(QTest::qWaitFor([&] { return !opened.Urls.isEmpty(); }, 5000));
        else
            QApplication::processEvents(); // a wrong opening handed on as a later call would show now
        if (c.Expected.isEmpty()) {
            EXPECT_TRUE(opened.Urls.isEmpty()) << opened.Urls.join(' ').toStdString();
        } else {
            ASSERT_EQ(opened.Urls.size(), 1);
            EXPECT_TRUE(opened.Urls.first().endsWith(c.Expected)) << opened.Urls.first().toStdString();
        }
    }
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    EXPECT_EQ(CurrentPageID(), FFirst->ID()) << "a web address is no page link";
    StopRunWithEscape();
}

TEST_F(PreviewRoadTest, ClosingTheWindowDuringARunEndsOnlyTheRun)
{
    StartRun();
    // As the window manager's close button asks: the run ends, the editor stays.
    EXPECT_FALSE(W()->close());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Worker()->IsPreview(); }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !W()->Parts().Preview->Controller(); }, 5000));
    EXPECT_TRUE(W()->isVisible());
    EXPECT_EQ(AppStatusManager()->AppStatus(), TWireAppStatus::asNormal);
    EXPECT_TRUE(W()->Parts().ToolBar->isVisible());
}

TEST_F(PreviewRoadTest, EndlessAndBrokenInteractionsStopCleanly)
{
    // A click starts a move that loops for ever; the page's load hides the label.
    TWireComponent* btn = Com("btn");
    TInteractiveRecord rec = btn->AddInteractiveCmd(btn->InteractiveEntries()->Item(0), QStringLiteral("atClick"),
                                                    Com("lab"), QStringLiteral("Move"), true);
    TInteractiveCommand* move = rec.Command;
    ASSERT_TRUE(move);
    for (const auto& [name, value] : {std::pair{QStringLiteral("AniLoop"), QVariant(true)},
                                      std::pair{QStringLiteral("ByX"), QVariant(QStringLiteral("50"))}}) {
        if (TInteractiveCommandParam* p = move->FParams.Find(name))
            p->Value = value;
        else
            move->FParams.Add(name, value);
    }
    TWireComponent* inp = Com("inp");
    inp->AddInteractiveCmd(inp->InteractiveEntries()->Item(0), QStringLiteral("atLoad"), Com("lab"),
                           QStringLiteral("Change Visibility"), true);
    const QString before = PageDom(Worker());
    const float labX = Com("lab")->X();
    // The run's zoom changes where the presses land and how the page is scaled; neither
    // may leave a trace in the page.
    for (const float scale : {1.0f, 0.5f}) {
        SCOPED_TRACE(scale);
        GetAppOption()->GetPreview()->PreviewScale = scale;
        FocusPage();
        // A new run may start 1.5 s after the last one ended.
        ASSERT_TRUE(QTest::qWaitFor([&] { return W()->Action("Act_Preview")->isEnabled(); }, 3000));
        StartRun();
        for (int i = 0; i < 5; ++i)
            Click({100, 60});
        QTest::qWait(300);
        StopRunWithEscape();
        EXPECT_FALSE(GetInteractiveManager()->IsRunning());
        EXPECT_EQ(Com("lab")->X(), labX) << "the run's moves are not kept";
        EXPECT_EQ(DomDifference(before, PageDom(Worker())).toStdString(), "");
    }
}

TEST_F(PreviewRoadTest, PanelLayersAndCopyingText)
{
    qobject_cast<TWireTextComponent*>(Com("lab"))->SetMultilineText("Hello there");
    Com("lab")->SetRemarkText("What the label is for");
    GetAppOption()->GetPreview()->IsShowControllerPanel = true;
    GetAppOption()->GetPreview()->IsPreviewDisplayRemark = true;
    StartRun();
    TFrame_PreviewControllerPanel* panel = Preview()->ControllerPanel();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->PageLabel()->text(), FFirst->Title());
    const QRect page(Area()->viewport()->mapTo(W(), ViewOf({0, 0})), QSize(10, 10));
    EXPECT_GE(page.left(), panel->x() + panel->width()) << "the page stays beside the panel";
    // Centred in the room beside the panel when it is narrower than the room; a web page
    // keeps its top.
    const QPointF worker = Area()->SceneToView(Worker()->mapToScene(QPointF(0, 0)));
    const QPointF workerEnd = Area()->SceneToView(Worker()->mapToScene(QPointF(Worker()->SmSize().width(), 0)));
    const int pageLeft = Area()->viewport()->mapTo(W(), worker.toPoint()).x();
    const int pageRight = Area()->viewport()->mapTo(W(), workerEnd.toPoint()).x();
    const int roomLeft = panel->x() + panel->width();
    const int roomRight = Area()->parentWidget()->mapTo(W(), QPoint(Area()->parentWidget()->width(), 0)).x();
    if (pageRight - pageLeft < roomRight - roomLeft) {
        EXPECT_LE(std::abs((pageLeft - roomLeft) - (roomRight - pageRight)), 2)
            << pageLeft << " " << pageRight << " " << roomLeft << " " << roomRight;
    }
    EXPECT_EQ(Area()->PreviewOffset().y(), 0);

    // The pointer over the label shows its remark.
    Mouse(QEvent::MouseMove, {350, 312}, Qt::NoButton);
    EXPECT_TRUE(Preview()->RemarkLayer()->isVisible());
    EXPECT_EQ(Preview()->RemarkLayer()->Text(), "What the label is for");
    Mouse(QEvent::MouseMove, {600, 600}, Qt::NoButton);
    EXPECT_FALSE(Preview()->RemarkLayer()->isVisible());

    // C copies all the page's text.
    QApplication::clipboard()->clear();
    QTest::keyClick(Preview()->FocusAnchor(), Qt::Key_C);
    QTest::keyRelease(Preview()->FocusAnchor(), Qt::Key_C);
    EXPECT_TRUE(QApplication::clipboard()->text().contains("Hello there")) << QApplication::clipboard()->text().toStdString();

    // A marquee over the label copies its text only.
    QApplication::clipboard()->clear();
    QTest::mouseClick(Preview()->NavigateBar()->Button("Btn_copySelText"), Qt::LeftButton);
    TSelectLayer* layer = Preview()->SelectLayer();
    ASSERT_TRUE(layer->isVisible());
    const QPoint from = layer->mapFromGlobal(Area()->viewport()->mapToGlobal(ViewOf({290, 290})));
    const QPoint to = layer->mapFromGlobal(Area()->viewport()->mapToGlobal(ViewOf({420, 330})));
    QTest::mousePress(layer, Qt::LeftButton, {}, from);
    QMouseEvent move(QEvent::MouseMove, QPointF(to), layer->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(layer, &move);
    EXPECT_EQ(layer->SelComRects().size(), 1) << "the label lights up";
    QTest::mouseRelease(layer, Qt::LeftButton, {}, to);
    EXPECT_EQ(QApplication::clipboard()->text(), "Hello there");
    EXPECT_FALSE(layer->isVisible());

    // W slides the panel out, and the choice is kept.
    QTest::keyClick(Preview()->FocusAnchor(), Qt::Key_W);
    QTest::keyRelease(Preview()->FocusAnchor(), Qt::Key_W);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->isVisible(); }, 3000));
    EXPECT_FALSE(GetAppOption()->GetPreview()->IsShowControllerPanel);
    StopRunWithEscape();
}

// The next run takes the last run's controller panel, navigate bar and page remark instead
// of building them again, and they show what ones built anew would: the options as they
// are now (whatever changed them in between), the panel at the left edge, the page of this
// run; after a language switch they are built again in the new language.
TEST_F(PreviewRoadTest, TheNextRunReusesItsOverlaysAsIfBuiltAnew)
{
    TPreviewData* options = GetAppOption()->GetPreview();
    options->IsShowControllerPanel = true;
    options->IsControllerQuickToolbarExpanded = true;
    options->IsPreviewDisplayPageRemark = false;
    FFirst->PageDocument()->SetRemark(QStringLiteral("What the first page is for"));
    options->IsPreviewSwitchPanel = false;
    options->IsPreviewDisplayLinkArea = false;
    options->PreviewScale = 1;
    const auto waitForNextRun = [&] {
        ASSERT_TRUE(QTest::qWaitFor([&] { return W()->Action("Act_Preview")->isEnabled(); }, 10000));
    };
    const auto expectOptionsShown = [&](TFrame_PreviewControllerPanel* APanel, const char* AWhen) {
        const std::pair<const char*, bool*> boxes[] = {
            {"Chk_ShowLinks", &options->IsPreviewDisplayLinkArea},
            {"Chk_ShowLinksWhenHovered", &options->IsPreviewLinkAreaWhenHover},
            {"Chk_HintLinks", &options->IsHintLinksWhenClick},
            {"Chk_ShowRemarkFlag", &options->IsShowRemarkFlag},
            {"Chk_ShowRemark", &options->IsPreviewDisplayRemark},
            {"Chk_ShowCommentComs", &options->IsPreviewDisplayCommentComs},
            {"Chk_ScrollComments", &options->IsScrollComments},
            {"Chk_ShowAllPages", &GetAppOption()->GetExportData()->IsHtmlShowAllPageNode}};
        for (const auto& [name, option] : boxes)
            EXPECT_EQ(APanel->Check(name)->isChecked(), *option) << AWhen << ": " << name;
        EXPECT_EQ(APanel->Check("Chk_HintLinks")->isEnabled(), !options->IsPreviewDisplayLinkArea) << AWhen;
        EXPECT_FLOAT_EQ(APanel->ZoomScale(), options->PreviewScale) << AWhen;
        EXPECT_EQ(APanel->ColorBox()->Color(), options->PreviewBackgroundColor) << AWhen;
        EXPECT_EQ(APanel->OptionRows()->isVisibleTo(APanel), !options->IsPreviewSwitchPanel) << AWhen;
        EXPECT_TRUE(APanel->isVisible()) << AWhen;
        EXPECT_EQ(APanel->pos(), QPoint(0, 0)) << AWhen;
        EXPECT_EQ(APanel->PageLabel()->text(), Worker()->CurrentPage()->Title()) << AWhen;
        EXPECT_FLOAT_EQ(Worker()->ScaleValue(), options->PreviewScale) << AWhen << ": the run's zoom";
    };

    const auto expectBarAndRemark = [&](const char* AWhen) {
        TFrame_navigateBar* bar = Preview()->NavigateBar();
        EXPECT_EQ(bar->IsExpanded(), options->IsControllerQuickToolbarExpanded) << AWhen;
        EXPECT_EQ(bar->Button("Btn_home")->isVisible(), options->IsControllerQuickToolbarExpanded) << AWhen;
        EXPECT_TRUE(bar->isVisible()) << AWhen;
        TFrm_PageRemark* remark = Preview()->PageRemark();
        EXPECT_EQ(remark->IsShow(), options->IsPreviewDisplayPageRemark) << AWhen;
        EXPECT_EQ(remark->isVisible(), options->IsPreviewDisplayPageRemark) << AWhen;
        EXPECT_EQ(remark->Text(), QStringLiteral("What the first page is for")) << AWhen;
    };

    StartRun();
    QPointer<TFrame_PreviewControllerPanel> first = Preview()->ControllerPanel();
    QPointer<TFrame_navigateBar> firstBar = Preview()->NavigateBar();
    QPointer<TFrm_PageRemark> firstRemark = Preview()->PageRemark();
    expectOptionsShown(first, "first run");
    expectBarAndRemark("first run");
    // P shows the page remark (and stores the choice); the bar's corner button folds it.
    QTest::keyClick(Preview()->FocusAnchor(), Qt::Key_P);
    QTest::keyRelease(Preview()->FocusAnchor(), Qt::Key_P);
    ASSERT_TRUE(firstRemark->isVisible());
    EXPECT_TRUE(options->IsPreviewDisplayPageRemark);
    QTest::mouseClick(firstBar->findChild<QToolButton*>(QStringLiteral("Btn_Sys")), Qt::LeftButton);
    EXPECT_FALSE(firstBar->IsExpanded());
    // The user's choices in the run, by clicks: link areas shown, the rows folded, the panel
    // slid out.
    QTest::mouseClick(first->Check("Chk_ShowLinks"), Qt::LeftButton);
    EXPECT_TRUE(options->IsPreviewDisplayLinkArea);
    QTest::mouseClick(first->SwitchButton(), Qt::LeftButton);
    EXPECT_TRUE(options->IsPreviewSwitchPanel);
    QTest::mouseClick(first->findChild<QToolButton*>(QStringLiteral("btn_HideList")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !first->isVisible(); }, 5000));
    StopRunWithEscape();
    ASSERT_TRUE(first && firstBar && firstRemark) << "kept for the next run";
    EXPECT_FALSE(first->isVisible());
    EXPECT_FALSE(firstBar->isVisible());
    EXPECT_FALSE(firstRemark->isVisible());
    EXPECT_EQ(first->Tree(), nullptr) << "no page tree of a project that may close before the next run";

    // Between the runs the options change (as the stored options of another session would).
    options->IsShowControllerPanel = true;
    options->IsPreviewDisplayLinkArea = false;
    options->IsPreviewDisplayRemark = !options->IsPreviewDisplayRemark;
    options->PreviewScale = 1.5f;
    options->PreviewBackgroundColor = 0xFF606060;
    options->IsControllerQuickToolbarExpanded = true;
    waitForNextRun();
    StartRun();
    EXPECT_EQ(Preview()->ControllerPanel(), first.data()) << "the last run's panel, not one built again";
    EXPECT_EQ(Preview()->NavigateBar(), firstBar.data());
    EXPECT_EQ(Preview()->PageRemark(), firstRemark.data());
    expectOptionsShown(Preview()->ControllerPanel(), "second run");
    expectBarAndRemark("second run");
    ASSERT_NE(first->Tree(), nullptr);
    EXPECT_EQ(first->Tree()->GetCurrentOpenPage(), FFirst) << "this run's page in this run's tree";
    StopRunWithEscape();

    // A language switch: the kept panel's texts are the old language's.
    {
        testsupport::MessageOverride german({{msgPreviewAlwayDisplayLink, QStringLiteral("Verknüpfungen immer zeigen")}});
        emit GetLanguageNotifier()->LanguageChanged();
        QApplication::processEvents();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !first && !firstBar && !firstRemark; }, 5000)) << "dropped at the switch";
        waitForNextRun();
        StartRun();
        EXPECT_EQ(Preview()->ControllerPanel()->Check("Chk_ShowLinks")->text(), QStringLiteral("Verknüpfungen immer zeigen"));
        expectOptionsShown(Preview()->ControllerPanel(), "after the switch");
        expectBarAndRemark("after the switch");
        StopRunWithEscape();
    }
    emit GetLanguageNotifier()->LanguageChanged();
    options->PreviewScale = 1;
    options->IsPreviewDisplayPageRemark = false;
}

TEST_F(PreviewRoadTest, RunButtonStartsAndEscapeStopsOnThePageOpenBefore)
{
    auto* run = W()->Parts().ToolbarCenter->findChild<QToolButton*>("Btn_Run");
    ASSERT_TRUE(run && run->isEnabled());
    QTest::mouseClick(run, Qt::LeftButton);
    ASSERT_TRUE(Preview());
    EXPECT_TRUE(Worker()->IsPreview());
    EXPECT_FALSE(W()->Action("Act_Preview")->isEnabled()) << "one run at a time";
    // Esc during the "Loading..." start ends the run too.
    StopRunWithEscape();
    EXPECT_EQ(CurrentPageID(), FFirst->ID());
    EXPECT_FALSE(W()->Action("Act_Preview")->isEnabled()) << "not again within 1.5 s";
    ASSERT_TRUE(QTest::qWaitFor([&] { return W()->Action("Act_Preview")->isEnabled(); }, 5000));
}

TEST_F(PreviewRoadTest, MarkupFloatsInItsLayerAndRollsWithTheClipArea)
{
    // A hidden markup label over the page, and the clip area of a long page below it.
    Root()->CreateComItemsByXMLStr(
        QStringLiteral(R"(<c><control controlID="note" controlTypeID="Label" x="300" y="40" w="100" h="24" zOrder="3">)"
                       R"(<isCommentCom>True</isCommentCom><isShow>False</isShow></control>)"
                       R"(<control controlID="clip" controlTypeID="ScrollView" x="0" y="400" w="300" h="200" zOrder="4" isClipArea="True">)"
                       R"(<alias>%1</alias><groupChildrenDescriptors><control controlID="clipPanel")"
                       R"( controlTypeID="ScrollViewContentPanel" x="0" y="0" w="300" h="600" zOrder="0"><alias>contentPanel</alias></control>)"
                       R"(</groupChildrenDescriptors></control></c>)")
            .arg(kClipAreaScrollViewAlias),
        nullptr, {}, TCreateComFromXMLZOrderMode::zmForceEqual, false);
    ASSERT_TRUE(Com("note") && Com("note")->IsCommentCom());
    GetAppOption()->GetPreview()->IsPreviewDisplayCommentComs = true;
    GetAppOption()->GetPreview()->IsScrollComments = true;
    GetAppOption()->GetPreview()->PreviewScale = 0.5f;
    GetAppOption()->GetPreview()->IsShowControllerPanel = true;
    StartRun();
    // The layer belongs to the run: it is freed with the run's controller after the stop.
    QPointer<TPreviewCommontLayer> layer = Preview()->CommentLayer();
    ASSERT_TRUE(layer);
    // What the layer holds each time it is shown or hidden, up to its end.
    QList<std::pair<bool, qsizetype>> shown;
    QObject::connect(layer, &QGraphicsObject::visibleChanged, layer,
                     [&shown, l = layer.data()] { shown.append({l->isVisible(), l->ComList().size()}); });
    TWireComponent* note = Com("note");
    ASSERT_TRUE(note);
    EXPECT_EQ(layer->ComList(), QList<TWireComponent*>{note});
    EXPECT_EQ(note->parentItem(), layer);
    EXPECT_TRUE(layer->isVisible());
    EXPECT_TRUE(note->isVisible()) << "hidden on the page, shown in the layer";
    EXPECT_FALSE(note->HitTest());
    EXPECT_GT(layer->zValue(), Worker()->ShellFrame()->zValue());
    // Where the note lies on the screen does not change by the lift.
    EXPECT_EQ(note->mapToScene(QPointF(0, 0)), Root()->mapToScene(note->pos()));

    // The clip area scrolls by 100: the markup goes up with it, 50 on the screen at 50 %.
    auto* clip = qobject_cast<TWireScrollView*>(Com("clip"));
    ASSERT_TRUE(clip && clip->ContentPanelChild());
    const QPointF before = note->mapToScene(QPointF(0, 0));
    clip->ContentPanelChild()->SetY(clip->ContentPanelChild()->Y() - 100);
    EXPECT_DOUBLE_EQ(Preview()->ClipAreaScrollValue().y(), 100);
    EXPECT_NEAR(note->mapToScene(QPointF(0, 0)).y(), before.y() - 50, 0.01);

    // Unchecking the panel's box hides the markup.
    QCheckBox* box = Preview()->ControllerPanel()->Check("Chk_ShowCommentComs");
    ASSERT_TRUE(box && box->isVisible());
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    EXPECT_FALSE(layer->isVisible());
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    EXPECT_TRUE(layer->isVisible());

    // Stopping puts the markup back on the page before the layer hides, and the page back in
    // the view's corner; the layer goes with the run.
    shown.clear();
    StopRunWithEscape();
    EXPECT_EQ(Area()->PreviewOffset(), QPoint(0, 0));
    ASSERT_TRUE(Com("note"));
    EXPECT_EQ(Com("note")->parentItem(), Root());
    EXPECT_TRUE(Com("note")->HitTest());
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.last(), std::make_pair(false, qsizetype(0))) << "hidden, and empty when hidden";
    EXPECT_FALSE(layer) << "the run's layer outlived its controller";
}
