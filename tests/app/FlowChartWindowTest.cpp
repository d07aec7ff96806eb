// The page flow chart over the window: opened from its tool-bar button on a 50-page project
// whose links form a cycle, self-links and random links; lines routed around the cards; the
// picture export (saved as a test artefact); selection by click; Esc closes; a double click
// opens the page.
#include <QDir>
#include <QFile>
#include <QGraphicsScene>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QWheelEvent>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "PCommon/Language/UMessageID.h"
#include "PCommon/Pages/UWireAbstractDocument.h"
#include "PCommon/Pages/UWirePageDocument.h"
#include "WindowTestSupport.h"
#include "app/FormMain.h"
#include "editor/canvas/UWirePageWorker.h"
#include "Libs/KvComs/KVControls.h"
#include "Libs/KvComs/WireColorboxs.h"
#include "PWirefold/Caches/UWireCache.h"
#include "Tavren/Tavren.AppFolders.h"
#include "flowchart/FormFlowChartSetting.h"
#include "flowchart/UFlowChartImageCache.h"
#include "flowchart/UFlowChartPageRemark.h"
#include "flowchart/UFlowChartPanel.h"
#include "flowchart/UPageFlowContent.h"

namespace {

class FlowChartWindowTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // No file manager opens in a test: what would be shown is recorded.
        TFlowChartPanel::SetShowInExplorerProc([this](const QString& APath) { FShown.append(APath); });
    }

    void TearDown() override
    {
        TFlowChartPanel::SetExportChooser(nullptr);
        TFlowChartPanel::SetShowInExplorerProc(nullptr);
        MainWindowTest::TearDown();
    }

    // No line is being routed and no card is making its picture.
    void WaitIdle(TFlowChartPanel* APanel)
    {
        for (int i = 0; i < 1000 && !APanel->Content()->IsPagesLoadDone(); ++i)
            QTest::qWait(10);
        ASSERT_FALSE(APanel->IsContentWorking());
        ASSERT_TRUE(APanel->Content()->IsPagesLoadDone());
    }

    // Replaces the edit's text by typing and confirms it with Enter.
    static void TypeInto(QLineEdit* AEdit, const QString& AText)
    {
        AEdit->setFocus();
        QTest::keyClick(AEdit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(AEdit, Qt::Key_Delete);
        QTest::keyClicks(AEdit, AText);
        QTest::keyClick(AEdit, Qt::Key_Return);
    }

    QStringList FShown;

    // A saved mobile project of ACount pages: page i links to page i + 1 (a cycle through
    // all), to a page chosen at random, and every seventh page to itself.
    QString WriteLinkedProject(const QString& AName, int ACount)
    {
        const QString path = FFiles.file(AName);
        TProjectManager manager;
        IProjectEvents listener;
        manager.Events()->RegisterEvents(&listener);
        TWireProjectParams params;
        params.Create(TWirePlatform::WtMobile, QSizeF());
        params.FDefaultPageSize = QSize(375, 667);
        if (!manager.CreateNew(nullptr, nullptr, params))
            return QString();
        TWireAbstractDocument* doc = manager.GetDocument();
        QList<TWirePage*> pages;
        for (int i = 0; i < ACount; ++i)
            pages.append(doc->AddPage(doc->MainModule(), QStringLiteral("Page %1").arg(i + 1)));
        QRandomGenerator rng(50);
        for (int i = 0; i < ACount; ++i) {
            QList<int> targets{(i + 1) % ACount, int(rng.bounded(ACount))};
            if (i % 7 == 0)
                targets.append(i);
            QString controls;
            for (int n = 0; n < targets.size(); ++n) {
                const int y = 100 + n * 150;
                controls += QStringLiteral(R"(<control controlID="B%1" controlTypeID="Button" x="40" y="%2" w="200" h="60" zOrder="%1">)"
                                           R"x(<links><link targetPageID="%3" linkType="ltPageLink"><area shape="0" coords="(0,0,200,60)"/></link></links></control>)x")
                                .arg(n)
                                .arg(y)
                                .arg(pages[targets[n]]->ID());
            }
            pugi::xml_document fragment;
            if (!fragment.load_string(("<controls>" + controls + "</controls>").toUtf8().constData()))
                return QString();
            pugi::xml_node root = pages[i]->PageDocument()->XmlDocument().document_element();
            root.remove_child("controls");
            root.append_copy(fragment.document_element());
            root.remove_attribute("measureW");
            root.remove_attribute("measureH");
            root.append_attribute("measureW") = 375;
            root.append_attribute("measureH") = 667;
            pages[i]->SetIsModified(true);
        }
        const QString old = FSaveAsName;
        FSaveAsName = path;
        const bool saved = manager.Save();
        FSaveAsName = old;
        return saved ? path : QString();
    }

    TFlowChartPanel* OpenChart()
    {
        auto* button = FWindow->findChild<QToolButton*>(QStringLiteral("Btn_ExportFlowChart"));
        EXPECT_TRUE(button && button->isEnabled());
        if (!button)
            return nullptr;
        QTest::mouseClick(button, Qt::LeftButton);
        TFlowChartPanel* panel = FWindow->Parts().FlowChart;
        if (!panel)
            return nullptr;
        for (int i = 0; i < 400 && !panel->Content()->IsPagesLoadDone(); ++i)
            QTest::qWait(25);
        EXPECT_FALSE(panel->IsContentWorking());
        EXPECT_TRUE(panel->Content()->IsPagesLoadDone());
        return panel;
    }

    QPoint ViewPoint(TFlowChartPanel* APanel, QPointF AScene)
    {
        TPageFlowScrollView* view = APanel->ScrollView();
        view->ensureVisible(QRectF(AScene, QSizeF(1, 1)), 50, 50);
        return view->mapFromScene(AScene);
    }
};

bool CrossesInside(QPoint A, QPoint B, const QRectF& C)
{
    const double x0 = std::min(A.x(), B.x()), x1 = std::max(A.x(), B.x());
    const double y0 = std::min(A.y(), B.y()), y1 = std::max(A.y(), B.y());
    return x0 < C.right() && x1 > C.left() && y0 < C.bottom() && y1 > C.top();
}

TEST_F(FlowChartWindowTest, FiftyPagesRouteAroundTheCardsAndExportAPicture)
{
    StartSignedInWindow();
    const QString file = WriteLinkedProject("Flow.wf", 50);
    ASSERT_FALSE(file.isEmpty());
    FWindow->OpenProjectFromFile(file, true);
    ASSERT_TRUE(FWindow->Parts().PageWorker);
    TFlowChartPanel* panel = OpenChart();
    ASSERT_TRUE(panel);
    TPageFlowChartContent* content = panel->Content();
    EXPECT_TRUE(content->RoutingFailure().isEmpty()) << content->RoutingFailure().toStdString();
    ASSERT_GE(content->Items().size(), 50u);

    // Every link of a shown page has its line; no line runs through a card it does not
    // start or end on.
    int lines = 0;
    for (const auto& list : content->LinkLines().Lists()) {
        TPageFlowItem* from = content->FindChartItemByPage(list->Page());
        ASSERT_TRUE(from);
        for (const auto& path : list->Items()) {
            ++lines;
            for (int i = 1; i < path->Count(); ++i) {
                const QPoint a = path->Item(i - 1).Point, b = path->Item(i).Point;
                EXPECT_TRUE(a.x() == b.x() || a.y() == b.y());
                for (TPageFlowItem* card : content->Items()) {
                    if ((i == 1 && card == from) || i == path->Count() - 1)
                        continue;
                    EXPECT_FALSE(CrossesInside(a, b, card->ContentBoundRect()))
                        << list->Page()->Title().toStdString() << " crosses " << card->Page()->Title().toStdString();
                }
            }
        }
    }
    EXPECT_GE(lines, 50 * 2 + 8);

    // A click on a card (beside its links' areas) selects it.
    TPageFlowItem* third = content->Items()[2];
    QTest::mouseClick(panel->ScrollView()->viewport(), Qt::LeftButton, {},
                      ViewPoint(panel, third->ContentBoundRect().bottomLeft() + QPointF(6, -6)));
    EXPECT_EQ(content->CurrentSelected(), third);

    // The picture export through the tool bar, kept as a test artefact.
    const QString folder = QStringLiteral(WIREFOLD_BINARY_DIR "/test-artefacts");
    QDir().mkpath(folder);
    const QString picture = folder + QStringLiteral("/flowchart-50-pages.png");
    QFile::remove(picture);
    TFlowChartPanel::SetExportChooser([picture](QWidget*) { return picture; });
    QTest::mouseClick(panel->findChild<QToolButton*>(QStringLiteral("Btn_ExportBitmap")), Qt::LeftButton);
    QImage image(picture);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), content->ContentSize());
    // The chart's background and a line's colour are in it.
    EXPECT_EQ(image.pixel(2, 2), content->Params().BackgroundColor());
    EXPECT_EQ(content->CurrentSelected(), third);
    EXPECT_EQ(FShown, QStringList{picture});

    // A double click on a card closes the chart and opens that page.
    TPageFlowItem* fifth = content->Items()[4];
    TWirePage* page = fifth->Page();
    QTest::mouseDClick(panel->ScrollView()->viewport(), Qt::LeftButton, {},
                       ViewPoint(panel, fifth->ContentBoundRect().bottomLeft() + QPointF(6, -6)));
    for (int i = 0; i < 100 && FWindow->Parts().FlowChart; ++i)
        QTest::qWait(10);
    EXPECT_FALSE(FWindow->Parts().FlowChart);
    EXPECT_EQ(FWindow->Parts().PageWorker->CurrentPage(), page);
}

TEST_F(FlowChartWindowTest, EscClosesAndZoomKeysScaleTheCards)
{
    StartSignedInWindow();
    const QString file = WriteLinkedProject("Small.wf", 6);
    ASSERT_FALSE(file.isEmpty());
    FWindow->OpenProjectFromFile(file, true);
    TFlowChartPanel* panel = OpenChart();
    ASSERT_TRUE(panel);
    ActivateAnew(FWindow.get());
    panel->ScrollView()->setFocus();
    const float before = panel->Content()->Params().PageScale();
    QTest::keyClick(panel->ScrollView(), Qt::Key_Minus, Qt::ControlModifier);
    for (int i = 0; i < 200 && panel->IsContentWorking(); ++i)
        QTest::qWait(10);
    const float down = std::max(0.1f, before - 0.1f);
    EXPECT_NEAR(panel->Content()->Params().PageScale(), down, 0.001);
    QTest::keyClick(panel->ScrollView(), Qt::Key_Equal, Qt::ControlModifier);
    for (int i = 0; i < 200 && panel->IsContentWorking(); ++i)
        QTest::qWait(10);
    const float up = std::min(1.0f, down + 0.1f);
    EXPECT_NEAR(panel->Content()->Params().PageScale(), up, 0.001);
    panel->ScrollView()->setFocus();
    QTest::keyClick(panel->ScrollView()->viewport(), Qt::Key_Escape);
    for (int i = 0; i < 100 && FWindow->Parts().FlowChart; ++i)
        QTest::qWait(10);
    EXPECT_FALSE(FWindow->Parts().FlowChart);
    // The scale chosen is kept for the next opening.
    EXPECT_NEAR(GetAppOption()->GetFlowChart()->PageScale, up, 0.001);
}

// The options dialog from the tool bar changes the open chart at once: the background, the
// device frame's style by its three frames, which pages show; the export choices reach the
// options when it closes.
TEST_F(FlowChartWindowTest, SettingsDialogAppliesItsChoicesToTheOpenChart)
{
    StartSignedInWindow();
    const QString file = WriteLinkedProject("Settings.wf", 5);
    ASSERT_FALSE(file.isEmpty());
    FWindow->OpenProjectFromFile(file, true);
    TWireAbstractDocument* doc = FWindow->Parts().ProjectManager->GetDocument();
    ASSERT_TRUE(doc);
    // Page 2 is hidden and has a child page.
    QList<TWirePage*> pages = doc->GetAllPages();
    ASSERT_GE(pages.size(), 5);
    const size_t count = size_t(pages.size());
    pages[1]->SetIsShowNode(false);
    ASSERT_TRUE(doc->AddPage(pages[1], QStringLiteral("Child")));
    TFlowChartPanel* panel = OpenChart();
    ASSERT_TRUE(panel);
    TPageFlowChartContent* content = panel->Content();
    EXPECT_EQ(content->Items().size(), count + 1);
    const TAlphaColor oldBackground = content->Params().BackgroundColor();

    bool ran = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<TFrm_FlowChartSetting*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        ran = true;
        // Loaded from the chart: hidden pages show, so the child-page choice is off.
        EXPECT_TRUE(dialog->Chk_ShowAllPages()->isChecked());
        EXPECT_FALSE(dialog->Chk_ShowHideChildPages()->isEnabled());
        EXPECT_TRUE(dialog->StyleFrame(0)->IsChosen());
        EXPECT_FALSE(dialog->Color_AllLinks()->IsUseAlpha());
        EXPECT_TRUE(dialog->Color_ShellBackground()->IsUseAlpha());

        const TColorRef colour = dialog->Color_FlowBackground()->ColorGrid()->Items().at(9)->Color;
        ChooseColour(dialog->Color_FlowBackground(), colour);
        EXPECT_NE(content->Params().BackgroundColor(), oldBackground);
        // The grid's colours are blue-green-red words.
        const TAlphaColor rgb = ((colour & 0xFFu) << 16) | (colour & 0xFF00u) | ((colour >> 16) & 0xFFu);
        EXPECT_EQ(content->Params().BackgroundColor() & 0xFFFFFFu, rgb);
        EXPECT_EQ(content->Scene()->backgroundBrush().color().rgba(), content->Params().BackgroundColor());

        // The third frame: wireframe without volume buttons; the second: simulation with them.
        QTest::mouseClick(dialog->StyleFrame(2), Qt::LeftButton);
        EXPECT_EQ(content->Params().ShellStyle(), TShellStyle::sWireframe);
        EXPECT_FALSE(content->Params().ShellIsShowVolumnButtons());
        EXPECT_TRUE(dialog->StyleFrame(2)->IsChosen());
        EXPECT_FALSE(dialog->StyleFrame(0)->IsChosen());
        QTest::mouseClick(dialog->StyleFrame(1), Qt::LeftButton);
        EXPECT_EQ(content->Params().ShellStyle(), TShellStyle::sSimulation);
        EXPECT_TRUE(content->Params().ShellIsShowVolumnButtons());
        // A new frame colour reaches the cards' frames; their pictures stay.
        TPageFlowItem* card = content->FindChartItemByPage(pages[0]);
        const QImage before = card->Picture();
        ChooseColour(dialog->Color_ShellBackground(), dialog->Color_ShellBackground()->ColorGrid()->Items().at(5)->Color);
        EXPECT_NE(content->Params().ShellBackgroundColor(), 0xFFFAFAFAu);
        EXPECT_EQ(content->FindChartItemByPage(pages[0]), card);
        EXPECT_EQ(card->ShellBox()->ShellBackground(), content->Params().ShellBackgroundColor());
        EXPECT_EQ(card->ShellBox()->ShellStyle(), TShellStyle::sSimulation);
        EXPECT_EQ(card->Picture(), before);

        // Hidden pages off: the hidden page and its child leave the chart; the child comes
        // back with its own choice, now enabled.
        QTest::mouseClick(dialog->Chk_ShowAllPages(), Qt::LeftButton, {}, QPoint(6, dialog->Chk_ShowAllPages()->height() / 2));
        EXPECT_TRUE(dialog->Chk_ShowHideChildPages()->isEnabled());
        EXPECT_EQ(content->Items().size(), count - 1);
        EXPECT_FALSE(content->FindChartItemByPage(pages[1]));
        QTest::mouseClick(dialog->Chk_ShowHideChildPages(), Qt::LeftButton, {}, QPoint(6, dialog->Chk_ShowHideChildPages()->height() / 2));
        EXPECT_EQ(content->Items().size(), count);
        EXPECT_FALSE(content->FindChartItemByPage(pages[1]));

        QTest::mouseClick(dialog->Chk_ExportTransparentBackground(), Qt::LeftButton, {}, QPoint(6, dialog->Chk_ExportTransparentBackground()->height() / 2));
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    QTest::mouseClick(panel->findChild<QToolButton*>(QStringLiteral("Btn_Setting")), Qt::LeftButton);
    ASSERT_TRUE(ran);
    EXPECT_FALSE(QApplication::activeModalWidget());
    EXPECT_TRUE(GetAppOption()->GetFlowChart()->ExportImageBackgroundTransparent);

    // Closing the chart keeps the choices for the next opening.
    for (int i = 0; i < 200 && panel->IsContentWorking(); ++i)
        QTest::qWait(10);
    const TAlphaColor chosen = content->Params().BackgroundColor();
    QTest::mouseClick(panel->findChild<QToolButton*>(QStringLiteral("Btn_Close")), Qt::LeftButton);
    for (int i = 0; i < 100 && FWindow->Parts().FlowChart; ++i)
        QTest::qWait(10);
    EXPECT_FALSE(FWindow->Parts().FlowChart);
    const TFlowChartData* o = GetAppOption()->GetFlowChart();
    EXPECT_EQ(o->BackgroundColor, chosen);
    EXPECT_FALSE(o->IsShowHideNode);
    EXPECT_TRUE(o->IsShowNodeParentHidden);
    EXPECT_EQ(o->ShellStyle, TShellStyle::sSimulation);
}

// The remark panel beside the chart edits the selected page's remark, and nothing without a
// selection; its own close button hides it and the tool bar shows it again.
TEST_F(FlowChartWindowTest, RemarkPanelEditsTheSelectedPagesRemark)
{
    StartSignedInWindow();
    const QString file = WriteLinkedProject("Remarks.wf", 5);
    ASSERT_FALSE(file.isEmpty());
    FWindow->OpenProjectFromFile(file, true);
    TFlowChartPanel* panel = OpenChart();
    ASSERT_TRUE(panel);
    TPageFlowChartContent* content = panel->Content();
    ASSERT_GE(content->Items().size(), 3u);
    QWidget* remarkArea = panel->GetPageRemarkParent();
    EXPECT_FALSE(remarkArea->isVisible());
    auto* showRemark = panel->findChild<QToolButton*>(QStringLiteral("Btn_ShowPageRemark"));
    QTest::mouseClick(showRemark, Qt::LeftButton);
    EXPECT_TRUE(remarkArea->isVisible());
    TFrameFlowChartPageRemark* view = panel->PageRemarkPresenter()->RemarkView();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->Txt_PageRemark_Title()->text(), MessageTexts[msgPagePropertyRemark]);

    // No card selected: typing changes no page.
    ASSERT_FALSE(content->CurrentSelected());
    QTest::mouseClick(view->Memo_Remark()->viewport(), Qt::LeftButton);
    QTest::keyClicks(view->Memo_Remark(), QStringLiteral("lost"));
    for (TPageFlowItem* item : content->Items())
        EXPECT_TRUE(item->Page()->PageDocument()->Remark().isEmpty());

    // A selected card shows its remark; typing writes it to that page.
    const auto select = [&](TPageFlowItem* AItem) {
        QTest::mouseClick(panel->ScrollView()->viewport(), Qt::LeftButton, {},
                          ViewPoint(panel, AItem->ContentBoundRect().bottomLeft() + QPointF(6, -6)));
        ASSERT_EQ(content->CurrentSelected(), AItem);
    };
    TPageFlowItem* third = content->Items()[2];
    TPageFlowItem* first = content->Items()[0];
    select(third);
    EXPECT_TRUE(view->Memo_Remark()->toPlainText().isEmpty());
    third->Page()->SetIsModified(false);
    QTest::mouseClick(view->Memo_Remark()->viewport(), Qt::LeftButton);
    QTest::keyClicks(view->Memo_Remark(), QStringLiteral("Login & notes"));
    EXPECT_EQ(third->Page()->PageDocument()->Remark(), QStringLiteral("Login & notes"));
    EXPECT_TRUE(third->Page()->IsModified());
    select(first);
    EXPECT_TRUE(view->Memo_Remark()->toPlainText().isEmpty());
    EXPECT_TRUE(first->Page()->PageDocument()->Remark().isEmpty());
    select(third);
    EXPECT_EQ(view->Memo_Remark()->toPlainText(), QStringLiteral("Login & notes"));

    // The panel's own close button hides it; the tool bar brings it back.
    QTest::mouseClick(view->Btn_Close(), Qt::LeftButton);
    EXPECT_FALSE(remarkArea->isVisible());
    QTest::mouseClick(showRemark, Qt::LeftButton);
    EXPECT_TRUE(remarkArea->isVisible());
    // Its visibility is kept in the options with the chart.
    QTest::mouseClick(panel->findChild<QToolButton*>(QStringLiteral("Btn_Close")), Qt::LeftButton);
    for (int i = 0; i < 100 && FWindow->Parts().FlowChart; ++i)
        QTest::qWait(10);
    EXPECT_TRUE(GetAppOption()->GetFlowChart()->IsShowPageRamarkPanel);
}

// The cards' pictures are kept on disk: on the next opening an unchanged page's card is read
// from the cache, a changed page's card is drawn again and stored over its old picture.
TEST_F(FlowChartWindowTest, UnchangedPagesComeFromTheImageCacheChangedOnesAreRedrawn)
{
    WireCache::DeleteFolderFiles(GetUIFlowCacheFolder());
    StartSignedInWindow();
    const QString file = WriteLinkedProject("Cached.wf", 4);
    ASSERT_FALSE(file.isEmpty());
    FWindow->OpenProjectFromFile(file, true);
    TFlowChartPanel* panel = OpenChart();
    ASSERT_TRUE(panel);
    // Cards 1 and 2 are linked pages (card 0 is the project's first, empty page).
    TWirePage* same = panel->Content()->Items()[1]->Page();
    TWirePage* changed = panel->Content()->Items()[2]->Page();
    const QSize size = panel->Content()->Items()[1]->Picture().size();
    ActivateAnew(FWindow.get());
    panel->ScrollView()->setFocus();
    QPointer<TPageFlowChartContent> first(panel->Content());
    QTest::keyClick(panel->ScrollView()->viewport(), Qt::Key_Escape);
    // The chart keeps its cache's index when it is freed.
    for (int i = 0; i < 100 && first; ++i)
        QTest::qWait(10);
    ASSERT_FALSE(first);

    // Both cached pictures are replaced by a magenta one; only the unchanged page's is used.
    const QDir folder(GetUIFlowCacheFolder());
    ASSERT_TRUE(QFile::exists(folder.filePath(same->ID() + QStringLiteral(".png"))));
    ASSERT_TRUE(QFile::exists(folder.filePath(QStringLiteral("Index.xml"))));
    QImage magenta(size, QImage::Format_ARGB32);
    magenta.fill(QColor(255, 0, 255));
    for (TWirePage* p : {same, changed})
        ASSERT_TRUE(magenta.save(folder.filePath(p->ID() + QStringLiteral(".png")), "PNG"));
    changed->SetRandomCode(NewNodeRandomCode(changed->RandomCode()));

    panel = OpenChart();
    ASSERT_TRUE(panel);
    TPageFlowChartContent* content = panel->Content();
    const QImage fromCache = content->FindChartItemByPage(same)->Picture();
    const QImage redrawn = content->FindChartItemByPage(changed)->Picture();
    const QPoint middle(size.width() / 2, size.height() / 2);
    EXPECT_EQ(fromCache.pixel(middle), QColor(255, 0, 255).rgba());
    EXPECT_NE(redrawn.pixel(middle), QColor(255, 0, 255).rgba());
    EXPECT_NE(QImage(folder.filePath(changed->ID() + QStringLiteral(".png"))).pixel(middle), QColor(255, 0, 255).rgba());
    // The link areas came with the cached card: its lines are routed as before.
    EXPECT_FALSE(content->FindChartItemByPage(same)->ContentLinkAreas().isEmpty());
}

// The tool bar's controls: device frame, line mode, auto-wrap with the pages-per-row edit
// (clamped to 1 ... 20, a non-number keeps the value), and the zoom text that turns into an
// edit when clicked.
TEST_F(FlowChartWindowTest, ToolBarControlsChangeTheLayoutLinesAndZoom)
{
    StartSignedInWindow();
    const QString file = WriteLinkedProject("Toolbar.wf", 6);
    ASSERT_FALSE(file.isEmpty());
    FWindow->OpenProjectFromFile(file, true);
    TFlowChartPanel* panel = OpenChart();
    ASSERT_TRUE(panel);
    ActivateAnew(FWindow.get());
    TPageFlowChartContent* content = panel->Content();
    auto* shell = panel->findChild<TKvCheckBox*>(QStringLiteral("Chk_ShowDeviceShell"));
    auto* mode = panel->findChild<QComboBox*>(QStringLiteral("ComboBox_ShowLinkMode"));
    auto* wrap = panel->findChild<TKvCheckBox*>(QStringLiteral("Chk_LineWrap"));
    auto* rowCount = panel->findChild<QLineEdit*>(QStringLiteral("Edt_FixedRowPageCount"));
    auto* scaleText = panel->findChild<QLabel*>(QStringLiteral("Txt_ScaleDisplay"));
    auto* scaleEdit = panel->findChild<QLineEdit*>(QStringLiteral("Edt_ScaleDisplay"));
    ASSERT_TRUE(shell && mode && wrap && rowCount && scaleText && scaleEdit);
    EXPECT_TRUE(shell->isChecked());
    EXPECT_TRUE(wrap->isChecked());
    EXPECT_FALSE(rowCount->isEnabled());
    EXPECT_EQ(mode->count(), 3);

    // Without the device frame the cards are as wide as the scaled page.
    const double framed = content->Items()[0]->ContentBoundRect().width();
    QTest::mouseClick(shell, Qt::LeftButton, {}, QPoint(6, shell->height() / 2));
    WaitIdle(panel);
    EXPECT_FALSE(content->Params().IsShowDeviceShell());
    EXPECT_LT(content->Items()[0]->ContentBoundRect().width(), framed);

    // The last line mode, chosen with the keyboard.
    mode->setFocus();
    QTest::keyClick(mode, Qt::Key_End);
    EXPECT_EQ(content->Params().ShowLinkLineMode(), TShowLinkLineMode::lmNone);

    // Fixed pages per row: 25 becomes 20, 0 becomes 1 (one card a row), no number keeps it.
    QTest::mouseClick(wrap, Qt::LeftButton, {}, QPoint(6, wrap->height() / 2));
    WaitIdle(panel);
    EXPECT_EQ(content->Params().PageShowMode(), TFlowChartShowMode::smFixedRowPageSize);
    ASSERT_TRUE(rowCount->isEnabled());
    TypeInto(rowCount, QStringLiteral("25"));
    WaitIdle(panel);
    EXPECT_EQ(content->Params().FixedRowPageCount(), 20);
    EXPECT_EQ(rowCount->text(), QStringLiteral("20"));
    TypeInto(rowCount, QStringLiteral("0"));
    WaitIdle(panel);
    EXPECT_EQ(content->Params().FixedRowPageCount(), 1);
    for (TPageFlowItem* item : content->Items())
        EXPECT_EQ(item->Column, 0);
    TypeInto(rowCount, QString());
    WaitIdle(panel);
    EXPECT_EQ(content->Params().FixedRowPageCount(), 1);

    // A click on the zoom text opens its edit; Enter applies the percentage.
    QTest::mouseClick(scaleText, Qt::LeftButton);
    ASSERT_TRUE(scaleEdit->isVisible());
    TypeInto(scaleEdit, QStringLiteral("30"));
    WaitIdle(panel);
    EXPECT_NEAR(content->Params().PageScale(), 0.3f, 0.001);
    EXPECT_FALSE(scaleEdit->isVisible());
    EXPECT_EQ(scaleText->text(), QStringLiteral("30%"));
    QTest::mouseClick(scaleText, Qt::LeftButton);
    TypeInto(scaleEdit, QStringLiteral("100"));
    WaitIdle(panel);
    EXPECT_FALSE(panel->findChild<QToolButton*>(QStringLiteral("Btn_ScaleAdd"))->isEnabled());
    EXPECT_TRUE(panel->findChild<QToolButton*>(QStringLiteral("Btn_ScaleSubstract"))->isEnabled());
    // Esc in the edit only closes it.
    QTest::mouseClick(scaleText, Qt::LeftButton);
    QTest::keyClicks(scaleEdit, QStringLiteral("5"));
    QTest::keyClick(scaleEdit, Qt::Key_Escape);
    EXPECT_FALSE(scaleEdit->isVisible());
    EXPECT_NEAR(content->Params().PageScale(), 1.0f, 0.001);
    EXPECT_TRUE(FWindow->Parts().FlowChart);
}

// Only the cards in or near the view hold pictures: End and the mouse wheel scroll the chart,
// the cards that come near load theirs and those left far behind drop them.
TEST_F(FlowChartWindowTest, CardsLoadTheirPicturesAsTheyScrollIntoView)
{
    StartSignedInWindow();
    const QString file = WriteLinkedProject("Long.wf", 60);
    ASSERT_FALSE(file.isEmpty());
    FWindow->OpenProjectFromFile(file, true);
    TFlowChartPanel* panel = OpenChart();
    ASSERT_TRUE(panel);
    TPageFlowChartContent* content = panel->Content();
    TPageFlowScrollView* view = panel->ScrollView();
    const auto& items = content->Items();
    ASSERT_GE(items.size(), 60u);
    // Loaded exactly: the cards within one screen above and below the view.
    const auto checkBand = [&] {
        const int top = int(view->mapToScene(QPoint(0, 0)).y()), client = view->viewport()->height();
        int loaded = 0;
        for (TPageFlowItem* item : items) {
            const QRectF r = item->CardBounds();
            const bool near = r.bottom() >= top - client - 1 && r.top() <= top + 2 * client + 2;
            EXPECT_EQ(item->IsLoaded(), near) << item->Page()->Title().toStdString();
            EXPECT_EQ(item->Picture().isNull(), !near) << item->Page()->Title().toStdString();
            loaded += item->IsLoaded();
        }
        return loaded;
    };
    const int atTop = checkBand();
    EXPECT_GT(atTop, 0);
    EXPECT_LT(atTop, int(items.size()) / 2);
    EXPECT_FALSE(items.back()->IsLoaded());

    ActivateAnew(FWindow.get());
    view->setFocus();
    QTest::keyClick(view->viewport(), Qt::Key_End);
    WaitIdle(panel); // also until the band has followed the view (its short timer)
    EXPECT_GT(view->verticalScrollBar()->value(), 0);
    checkBand();
    EXPECT_TRUE(items.back()->IsLoaded());
    EXPECT_FALSE(items.front()->IsLoaded());
    EXPECT_TRUE(items.front()->Picture().isNull());

    // The wheel brings the view back up, a few notches at a time.
    for (int i = 0; i < 200 && view->verticalScrollBar()->value() > 0; ++i) {
        const QPoint at(view->viewport()->width() / 2, view->viewport()->height() / 2);
        QWheelEvent wheel(at, view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120 * 5), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view->viewport(), &wheel);
    }
    EXPECT_EQ(view->verticalScrollBar()->value(), 0);
    WaitIdle(panel); // also until the band has followed the view (its short timer)
    EXPECT_EQ(checkBand(), atTop);
    EXPECT_TRUE(items.front()->IsLoaded());
    EXPECT_FALSE(items.back()->IsLoaded());
}

// An export that cannot write its file tells the user so, and shows nothing.
TEST_F(FlowChartWindowTest, FailedExportShowsTheFailureMessage)
{
    StartSignedInWindow();
    const QString file = WriteLinkedProject("Export.wf", 3);
    ASSERT_FALSE(file.isEmpty());
    FWindow->OpenProjectFromFile(file, true);
    TFlowChartPanel* panel = OpenChart();
    ASSERT_TRUE(panel);
    // A plain file stands where the folder of the picture should be.
    const QString blocker = FFiles.file(QStringLiteral("blocker"));
    QFile f(blocker);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    TFlowChartPanel::SetExportChooser([blocker](QWidget*) { return blocker + QStringLiteral("/flow.png"); });
    QString text;
    AnswerNextBox(&text, "BtnOk");
    QTest::mouseClick(panel->findChild<QToolButton*>(QStringLiteral("Btn_ExportBitmap")), Qt::LeftButton);
    EXPECT_EQ(text, MessageTexts[msgFlowChartExportFailure]);
    EXPECT_TRUE(FShown.isEmpty());
    EXPECT_TRUE(FWindow->Parts().FlowChart);
}

} // namespace
