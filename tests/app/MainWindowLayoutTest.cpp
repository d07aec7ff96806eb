// The main window's frame as a user meets it: the tool bar's buttons at every window size
// and in a language of longer words, the columns and the right column's split that the
// user drags (kept for the next window), and the columns around runs of the prototype.
#include "WindowTestSupport.h"
#include "app/UMainToolbar.h"
#include "app/UWindowPreview.h"

#include "Libs/KvComs/UAppStatus.h"
#include "app/FrameLibButtonBar.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Language/UWireLanguage.h"
#include "editor/canvas/UWirePageWorkScrollArea.h"
#include "editor/canvas/UWirePageWorker.h"
#include "editor/preview/FramePageRemark.h"
#include "editor/preview/FramePreviewControllerPanel.h"
#include "editor/preview/FramePreviewNavigateBar.h"
#include "editor/preview/UWirePreviewController.h"
#include "support/MessageOverride.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QImage>
#include <QSplitter>
#include <QTest>
#include <QToolButton>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

class MainWindowLayoutTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // The sizes the user leaves outlive a window: each test starts from a first run's.
        FSaved = std::make_unique<TAppOption>();
        CopyLayoutOptions(*GetAppOption(), *FSaved);
        CopyLayoutOptions(TAppOption(), *GetAppOption());
    }
    void TearDown() override
    {
        MainWindowTest::TearDown();
        CopyLayoutOptions(*FSaved, *GetAppOption());
        GetAppOption()->Save();
    }
    static void CopyLayoutOptions(const TAppOption& AFrom, TAppOption& ATo)
    {
        ATo.LeftPanelExpandWidth = AFrom.LeftPanelExpandWidth;
        ATo.RightPanelExpandWidth = AFrom.RightPanelExpandWidth;
        ATo.IsLeftPanelVisible = AFrom.IsLeftPanelVisible;
        ATo.IsRightPanelVisible = AFrom.IsRightPanelVisible;
        const TMainLayoutData* from = AFrom.GetMainView();
        TMainLayoutData* to = ATo.GetMainView();
        to->OutlinePanelHeightRadio = from->OutlinePanelHeightRadio;
        to->OutlinePanelUseDefaultHeight = from->OutlinePanelUseDefaultHeight;
        to->OutlinePanelExpandState = from->OutlinePanelExpandState;
    }

    // The signed-in window with a web project of APage-sized pages open, AWidth x AHeight.
    TFrm_Main* OpenAt(int AWidth, int AHeight, QSize APage = QSize(800, 600))
    {
        TFrm_Main* w = StartSignedInWindow();
        FFile = FFiles.file(QStringLiteral("Frame.wf"));
        {
            // Written and let go, as another session would leave it.
            TProjectManager manager;
            IProjectEvents listener;   // agrees to every save
            manager.Events()->RegisterEvents(&listener);
            TWireProjectParams params;
            params.Create(TWirePlatform::WtWeb, QSizeF());
            params.FDefaultPageSize = APage;
            EXPECT_TRUE(manager.CreateNew(nullptr, nullptr, params));
            AnswerSaveAs(FFile);
            EXPECT_TRUE(manager.Save());
            AnswerSaveAs(QString());
        }
        w->OpenProjectFromFile(FFile, true);
        EXPECT_TRUE(w->Parts().PageWorker);
        Resize(w, AWidth, AHeight);
        return w;
    }
    static void Resize(QWidget* AWindow, int AWidth, int AHeight)
    {
        AWindow->resize(AWidth, AHeight);
        EXPECT_TRUE(QTest::qWaitFor([&] { return AWindow->size() == QSize(AWidth, AHeight); }, 5000))
            << AWidth << "x" << AHeight << " became " << AWindow->width() << "x" << AWindow->height();
        QApplication::processEvents();
    }
    QSplitter* Columns() const { return FWindow->findChild<QSplitter*>(QStringLiteral("Splitter_Main")); }
    QSplitter* RightSplit() const { return FWindow->findChild<QSplitter*>(QStringLiteral("Splitter_Right")); }

    // Drags the splitter's handle by ADelta with the mouse: press, two moves, release.
    static void DragHandle(QSplitter* ASplitter, int AIndex, int ADelta)
    {
        QSplitterHandle* handle = ASplitter->handle(AIndex);
        ASSERT_TRUE(handle && handle->isVisible());
        const QPoint from = handle->mapToGlobal(handle->rect().center());
        const QPoint step = ASplitter->orientation() == Qt::Horizontal ? QPoint(ADelta, 0) : QPoint(0, ADelta);
        SendMouse(handle, QEvent::MouseButtonPress, from, Qt::LeftButton);
        SendMouse(handle, QEvent::MouseMove, from + step / 2, Qt::LeftButton);
        SendMouse(handle, QEvent::MouseMove, from + step, Qt::LeftButton);
        SendMouse(handle, QEvent::MouseButtonRelease, from + step, Qt::NoButton);
        QApplication::processEvents();
    }

    // F5, the run under way; Esc, the run over and the next one allowed.
    void RunPreviewOnce()
    {
        FWindow->Parts().PageWorkArea->viewport()->setFocus();
        QTest::keyClick(FWindow->Parts().PageWorkArea->viewport(), Qt::Key_F5);
        ASSERT_TRUE(QTest::qWaitFor([&] { return FWindow->Parts().Preview->Controller() && FWindow->Parts().PageWorker->IsPreview(); }, 5000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !FWindow->Parts().Preview->Controller()->Prompt(); }, 5000));
        QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : FWindow.get();
        QTest::keyClick(focus, Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !FWindow->Parts().Preview->Controller() && !FWindow->Parts().PageWorker->IsPreview(); }, 10000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return FWindow->Parts().Preview->CanStart(); }, 10000));
        QApplication::processEvents();
    }

    std::unique_ptr<TAppOption> FSaved;
    QString FFile;
};

// Every shown tool bar button: whole inside the bar, clear of every other and with its
// whole label; the buttons without room are folded into the "»" menu, which then shows
// (ANoneFolded: the bar has room for every button).
void CheckToolbar(TFrm_Main* AWindow, const std::string& ACase, bool ANoneFolded)
{
    QWidget* bar = AWindow->Parts().ToolBar;
    QList<QToolButton*> shown;
    for (QToolButton* b : bar->findChildren<QToolButton*>())
        if (b->isVisible())
            shown << b;
    ASSERT_GE(shown.size(), 8) << ACase;
    const auto rectOf = [bar](QWidget* AButton) { return QRect(AButton->mapTo(bar, QPoint(0, 0)), AButton->size()); };
    for (QToolButton* b : shown) {
        const std::string name = ACase + " " + b->objectName().toStdString();
        const QRect r = rectOf(b);
        EXPECT_TRUE(bar->rect().contains(r)) << name << " lies outside the bar";
        for (QToolButton* other : shown)
            if (other != b) {
                EXPECT_FALSE(r.intersects(rectOf(other))) << name << " overlaps " << other->objectName().toStdString();
            }
        EXPECT_LE(b->fontMetrics().horizontalAdvance(b->text()), b->width()) << name;
        const QString whole = b->property("fullText").toString();
        if (whole.isEmpty())
            continue;
        // A labelled button is as wide as its label needs, so nothing of it is clipped.
        EXPECT_GE(b->width(), b->sizeHint().width()) << name;
        EXPECT_EQ(b->text(), whole) << name;
    }
    const QList<QToolButton*> folded = AWindow->Parts().Toolbar->FoldedButtons();
    auto* more = bar->findChild<QToolButton*>(QStringLiteral("Btn_ToolbarMore"));
    ASSERT_TRUE(more) << ACase;
    EXPECT_EQ(more->isVisible(), !folded.isEmpty()) << ACase;
    if (ANoneFolded) {
        EXPECT_TRUE(folded.isEmpty()) << ACase << ": " << folded.first()->objectName().toStdString() << " folded";
    }
    for (QToolButton* b : folded)
        EXPECT_FALSE(b->isVisible()) << ACase << " " << b->objectName().toStdString() << " shows and is folded";
}

TEST_F(MainWindowLayoutTest, SplitterHandlesShowTheSplitterColourAndThePanelsKeepNoStyleRules)
{
    TFrm_Main* w = OpenAt(1400, 900);
    // Every handle the user can drag between the columns and within them is the splitter colour.
    int handles = 0;
    for (QSplitter* splitter : w->findChildren<QSplitter*>())
        for (int i = 1; i < splitter->count(); ++i) {
            QSplitterHandle* handle = splitter->handle(i);
            if (!handle->isVisible() || handle->size().isEmpty())
                continue;
            const QImage shot = handle->grab().toImage();
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x)
                    ASSERT_EQ(shot.pixel(x, y), 0xFFEEEEEEu)
                        << splitter->objectName().toStdString() << " handle " << i << " at " << x << "," << y;
            ++handles;
        }
    EXPECT_GE(handles, 3);
    // The panels are drawn by the application's style: a style sheet on a container would put
    // every widget below it under the style sheet style, each keeping style rules of its own.
    int all = 0;
    QStringList styled;
    for (QWidget* widget : Columns()->findChildren<QWidget*>()) {
        ++all;
        if (widget->style() != QApplication::style())
            styled << widget->objectName() + QLatin1Char(':') + QString::fromLatin1(widget->metaObject()->className());
    }
    EXPECT_GT(all, 300);
    // Only widgets with style sheets of their own (search lists, the page area's scroll bars) are.
    EXPECT_LT(styled.size() * 4, all) << styled.size() << " of " << all << ": " << styled.join(u' ').left(2000).toStdString();
}

TEST_F(MainWindowLayoutTest, ToolbarButtonsNeverOverlapAtAnySizeOrLanguage)
{
    TFrm_Main* w = OpenAt(1280, 800);
    ASSERT_TRUE(w->Parts().PageWorker);
    const struct {
        int Width, Height;
        bool Whole;   // every button of the shipped labels has room at this size
    } sizes[] = {{1024, 700, false}, {1280, 800, false}, {1920, 1080, true}, {2560, 1440, true}};
    for (const auto& size : sizes) {
        Resize(w, size.Width, size.Height);
        CheckToolbar(w, std::to_string(size.Width) + "x" + std::to_string(size.Height), size.Whole);
    }
    // At full width the run group sits centred over the work area.
    QWidget* run = w->Parts().ToolBar->findChild<QToolButton*>(QStringLiteral("Btn_Run"))->parentWidget();
    QWidget* work = w->Parts().WorkMain;
    const int runCentre = run->mapTo(w, run->rect().center()).x();
    const int workCentre = work->mapTo(w, work->rect().center()).x();
    EXPECT_NEAR(runCentre, workCentre, 1);

    // A language of longer words: the labels follow the switch and still never overlap.
    {
        testsupport::MessageOverride longer({{msgSave, QStringLiteral("Speichern des Projekts")},
                                             {msgUndo, QStringLiteral("Rückgängig machen")},
                                             {msgRedo, QStringLiteral("Wiederherstellen")},
                                             {msgCombineGroup, QStringLiteral("Gruppieren")},
                                             {msgUnGroup, QStringLiteral("Gruppierung aufheben")},
                                             {msgFormatPainter, QStringLiteral("Format übertragen")},
                                             {msgAutoFitTips, QStringLiteral("Mit Beispieldaten füllen")},
                                             {msgPreview, QStringLiteral("Vorschau starten")},
                                             {msgMobilePreview, QStringLiteral("QR-Code scannen für die schnelle Vorschau")},
                                             {msgCloudProjectSync, QStringLiteral("Projekt synchronisieren")}});
        emit GetLanguageNotifier()->LanguageChanged();
        QApplication::processEvents();
        EXPECT_EQ(w->Parts().ToolBar->findChild<QToolButton*>(QStringLiteral("Btn_Undo"))->property("fullText").toString(),
                  QStringLiteral("Rückgängig machen"));
        for (const auto& size : sizes) {
            Resize(w, size.Width, size.Height);
            CheckToolbar(w, "long words " + std::to_string(size.Width) + "x" + std::to_string(size.Height),
                         size.Width >= 2560);
        }
    }
    emit GetLanguageNotifier()->LanguageChanged();
    QApplication::processEvents();
    // Back in a wide window, the shipped labels show whole again.
    Resize(w, 1920, 1080);
    CheckToolbar(w, "back 1920x1080", true);
}

TEST_F(MainWindowLayoutTest, TheInspectorStartsWithTheLargerShareOfTheRightColumn)
{
    TFrm_Main* w = OpenAt(1280, 800);
    QSplitter* split = RightSplit();
    ASSERT_TRUE(split);
    const QList<int> heights = split->sizes();
    ASSERT_EQ(heights.size(), 2);
    const int column = w->Parts().RightPanel->height();
    // The outline takes its default 30 % (at least 200 px); the properties the rest.
    EXPECT_NEAR(heights[1], qMax(200, qRound(column * 0.3)), 1) << "column " << column;
    EXPECT_GT(heights[0], heights[1]);
    // The column is as wide as the options say (280 px on a first run).
    EXPECT_EQ(w->Parts().RightPanel->width(), GetAppOption()->RightPanelExpandWidth);
    // A taller window keeps the outline's share.
    Resize(w, 1280, 1000);
    EXPECT_NEAR(split->sizes()[1], qRound(w->Parts().RightPanel->height() * 0.3), 1);
}

TEST_F(MainWindowLayoutTest, TheLeftColumnHoldsItsBarsAtItsNarrowestAndWidest)
{
    TFrm_Main* w = OpenAt(1280, 800);
    ASSERT_TRUE(Columns());
    TFrame_LibButtonBar* bar = w->Parts().LibButtonBar;
    QWidget* pageButtons = w->findChild<QWidget*>(QStringLiteral("KvPanel1"));
    ASSERT_TRUE(pageButtons);
    // Dragged as far as it goes each way: the column stops at its narrowest and its widest.
    for (const int delta : {-400, 400}) {
        DragHandle(Columns(), 1, delta);
        QApplication::processEvents();
        const std::string where = delta < 0 ? "narrowest" : "widest";
        const int column = Columns()->sizes()[0];
        // Each library tab's name shows whole or cut with a mark, inside its tab, and the
        // tab's hint names it whole.
        for (const TLibType type : {TLibType::LtCom, TLibType::LtIcon, TLibType::LtUserLibs, TLibType::LtMaster}) {
            QFrame* tab = bar->Tab(type);
            ASSERT_TRUE(tab);
            for (QLabel* label : tab->findChildren<QLabel*>()) {
                if (!label->isVisible())
                    continue;
                const QString name = tab->toolTip().section(QStringLiteral(" ("), 0, 0);
                const QString shown = label->text();
                EXPECT_LE(label->fontMetrics().horizontalAdvance(shown), label->width()) << where << " " << shown.toStdString();
                EXPECT_TRUE(tab->rect().contains(label->geometry())) << where << " " << shown.toStdString();
                if (shown != name) {
                    ASSERT_TRUE(shown.endsWith(QChar(0x2026))) << where << " " << shown.toStdString();
                    EXPECT_TRUE(name.startsWith(shown.chopped(1))) << where << " " << shown.toStdString();
                    // Never the mark alone: the name's start shows in every tab.
                    EXPECT_GE(shown.size(), 2) << where << " " << name.toStdString();
                }
                // The widest column has room for every name whole.
                if (delta > 0) {
                    EXPECT_EQ(shown, name) << column << " px";
                }
            }
        }
        // The page tree's buttons side by side inside their bar, none over another.
        QList<QRect> taken;
        for (QToolButton* b : pageButtons->findChildren<QToolButton*>()) {
            if (!b->isVisible())
                continue;
            EXPECT_TRUE(pageButtons->rect().contains(b->geometry())) << where << " " << b->objectName().toStdString();
            for (const QRect& r : taken)
                EXPECT_FALSE(r.intersects(b->geometry())) << where << " " << b->objectName().toStdString();
            taken << b->geometry();
        }
        EXPECT_GE(taken.size(), 10) << where;
    }
}

TEST_F(MainWindowLayoutTest, DraggedSplittersAreKeptForTheNextWindow)
{
    // A small page: the work area's own minimum (the page's width) leaves the columns free.
    TFrm_Main* w = OpenAt(1280, 800, QSize(200, 150));
    QSplitter* columns = Columns();
    ASSERT_TRUE(columns && RightSplit());
    const QList<int> before = columns->sizes();
    DragHandle(columns, 1, 40);    // the left column wider
    DragHandle(columns, 2, -70);   // the right column wider
    DragHandle(RightSplit(), 1, -90);   // the outline taller
    const QList<int> dragged = columns->sizes();
    EXPECT_EQ(dragged[0], before[0] + 40);
    EXPECT_EQ(dragged[2], before[2] + 70);
    const int outline = RightSplit()->sizes()[1];
    const int column = w->Parts().RightPanel->height();

    // Closed (nothing to save, so nothing asks): the options file holds the sizes.
    ASSERT_TRUE(w->close());
    FWindow.reset();
    const std::unique_ptr<TAppOption> stored = LoadAppOption();
    EXPECT_EQ(stored->LeftPanelExpandWidth, dragged[0]);
    EXPECT_EQ(stored->RightPanelExpandWidth, dragged[2]);
    EXPECT_NEAR(stored->GetMainView()->OutlinePanelHeightRadio, double(outline) / column, 0.005);
    EXPECT_FALSE(stored->GetMainView()->OutlinePanelUseDefaultHeight);

    // The next window on those options shows the columns and the split as they were left.
    CopyLayoutOptions(*stored, *GetAppOption());
    FreeUserManager();
    ReleaseAppStatusManager();
    SignIn();
    TFrm_Main* next = StartWindow();
    next->OpenProjectFromFile(FFile, true);
    ASSERT_TRUE(next->Parts().PageWorker);
    Resize(next, 1280, 800);
    EXPECT_EQ(Columns()->sizes()[0], dragged[0]);
    EXPECT_EQ(Columns()->sizes()[2], dragged[2]);
    EXPECT_NEAR(RightSplit()->sizes()[1], outline, 1);
}

TEST_F(MainWindowLayoutTest, PreviewRunsLeaveTheColumnsAsTheyWere)
{
    // The window full screen already (the run keeps it so), with the page tree's column
    // folded away so that the screen leaves the work area room beside the right column.
    GetAppOption()->IsLeftPanelVisible = false;
    TFrm_Main* w = OpenAt(1280, 800, QSize(200, 150));
    ASSERT_TRUE(w->Parts().PageWorker);
    w->showFullScreen();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->isFullScreen() && w->size() == w->screen()->size(); }, 5000));
    QApplication::processEvents();
    ASSERT_EQ(w->Parts().RightPanel->width(), GetAppOption()->RightPanelExpandWidth);
    const QList<int> before = Columns()->sizes();
    ASSERT_EQ(before.size(), 3);
    for (int run = 1; run <= 2; ++run) {
        RunPreviewOnce();
        ASSERT_TRUE(w->isFullScreen());
        QApplication::processEvents();
        const QList<int> after = Columns()->sizes();
        EXPECT_EQ(after[0], before[0]) << "left column after run " << run;
        EXPECT_EQ(after[2], before[2]) << "right column after run " << run;
    }
}

// While the prototype runs, the page sits centred in the room the run's panels leave, and
// the room shows its background colour everywhere around the page (left part included).
TEST_F(MainWindowLayoutTest, TheRunningPageSitsCentredOnTheRoomColour)
{
    // A page narrower than the run's room (the run fills the screen).
    TFrm_Main* w = OpenAt(1280, 800, QSize(300, 400));
    ASSERT_TRUE(w->Parts().PageWorker);
    w->Parts().PageWorkArea->viewport()->setFocus();
    QTest::keyClick(w->Parts().PageWorkArea->viewport(), Qt::Key_F5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->Parts().Preview->Controller() && !w->Parts().Preview->Controller()->Prompt(); }, 5000));
    TWirePreviewController* run = w->Parts().Preview->Controller();
    TWirePageWorkScrollArea* area = w->Parts().PageWorkArea;
    const QSizeF page = w->Parts().PageWorker->SmSize();
    // The page's rectangle in the window, and the room: right of the controller panel.
    const auto pageRect = [&] {
        const QPointF topLeft = area->SceneToView(w->Parts().PageWorker->ContentToScene(QPointF(0, 0)));
        const QPointF bottomRight = area->SceneToView(w->Parts().PageWorker->ContentToScene(QPointF(page.width(), page.height())));
        return QRect(area->viewport()->mapTo(w, topLeft.toPoint()), area->viewport()->mapTo(w, bottomRight.toPoint()));
    };
    const auto roomLeft = [&] {
        QWidget* panel = run->ControllerPanel();
        return panel && panel->isVisible() ? panel->geometry().right() + 1 : 0;
    };
    const auto roomRight = [&] {
        QWidget* remark = run->PageRemark();
        return remark && remark->isVisible() ? remark->geometry().left() - 1 : w->width() - 1;
    };
    const auto margins = [&] { return std::pair{pageRect().left() - roomLeft(), roomRight() - pageRect().right()}; };
    // The room settles once the panels have gone; then the margins are equal.
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs(margins().first - margins().second) <= 2; }, 5000))
        << "left margin " << margins().first << ", right margin " << margins().second;
    const QRect shown = pageRect();
    ASSERT_GT(margins().first, 40) << "the page leaves room on both sides";

    const QImage shot = w->grab().toImage();
    const QRgb room = QColor::fromRgba(GetAppOption()->GetPreview()->PreviewBackgroundColor).rgb() & 0xFFFFFF;
    const int left = roomLeft();
    for (int y : {40, shown.center().y(), w->height() - 40})
        for (int x : {left + 4, (left + shown.left()) / 2, shown.left() - 4, shown.right() + 4, roomRight() - 4}) {
            // The run's floating navigation bar may cover a spot: it is not the room.
            if (run->NavigateBar() && run->NavigateBar()->isVisible()
                && run->NavigateBar()->geometry().adjusted(-2, -2, 2, 2).contains(x, y))
                continue;
            EXPECT_EQ(shot.pixel(w->devicePixelRatio() * x, w->devicePixelRatio() * y) & 0xFFFFFF, room)
                << "at " << x << "," << y << " (page " << shown.left() << ".." << shown.right() << ")";
        }
    QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : w;
    QTest::keyClick(focus, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->Parts().Preview->Controller(); }, 10000));
}

} // namespace
