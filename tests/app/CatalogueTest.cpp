// The component catalogue of the left panel and the ways content reaches the page, driven
// by real mouse and key events on the shown window: entries dragged onto the page or
// double-clicked, a type found by search, single-letter keys, and files dropped from outside.
// Every insertion is one undo step and leaves the new component selected.
#include "WindowTestSupport.h"
#include "app/UPageInserter.h"

#include "Libs/KvComs/KvPercentCombo.h"
#include "Libs/KvComs/KvSearchEdit.h"
#include "Libs/KvComs/UWireForm.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Language/UWireStrArrays.h"
#include "app/FrameComCatalog.h"
#include "app/FrameLibButtonBar.h"
#include "components/kinds/factory/UWireKindTable.h"
#include "components/model/UWireFactory.h"
#include "components/model/UWireGroup.h"
#include "components/model/UWireRootGroup.h"
#include "editor/canvas/UUndoManager.h"
#include "editor/canvas/UWireCanvasLayers.h"
#include "editor/canvas/UWirePageWorkScrollArea.h"
#include "editor/canvas/UWirePageWorker.h"
#include "editor/canvas/UWireShellFrame.h"
#include "support/PageDom.h"

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMimeData>
#include <QSplitter>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <functional>

namespace {

class CatalogueTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        StartSignedInWindow();
        FFile = OpenNewProject("Catalogue.wf");
        ASSERT_FALSE(FFile.isEmpty());
        FocusPage();
    }
    TFrm_Main* W() const { return FWindow.get(); }
    TWirePageWorker* Worker() const { return W()->Parts().PageWorker; }
    TWirePageWorkScrollArea* Area() const { return W()->Parts().PageWorkArea; }
    TWireGroup* Root() const { return Worker()->RootGroup(); }
    TFrame_ComCatalog* Catalogue() const { return W()->Parts().ComCatalog; }
    int Steps() const { return Worker()->GetUndoManager()->CurrentPage()->Header(); }
    TWireComponent* Selected() const
    {
        const auto& sel = Worker()->ActiveGroup()->SelItems();
        return sel.size() == 1 ? sel.first() : nullptr;
    }
    QPoint ViewOf(const QPointF& AContent) const
    {
        return Area()->SceneToView(Worker()->ContentToScene(AContent)).toPoint();
    }
    QListWidgetItem* Entry(TComCatalogList* AList, const QString& AType) const
    {
        for (int i = 0; i < AList->count(); ++i)
            if (TFrame_ComCatalog::TypeIDOfItem(AList->item(i)) == AType)
                return AList->item(i);
        return nullptr;
    }
    QPoint CentreOf(TComCatalogList* AList, QListWidgetItem* AItem) const
    {
        AList->scrollToItem(AItem);
        QApplication::processEvents();
        return AList->visualItemRect(AItem).center();
    }
    void Send(QWidget* ATo, QEvent::Type AType, const QPoint& AGlobal, Qt::MouseButtons AButtons)
    {
        SendMouse(ATo, AType, AGlobal, AButtons);
    }
    // Presses on the entry, moves away with the button down and lets go over the content point.
    void DragEntry(TComCatalogList* AList, const QString& AType, const QPointF& AContent)
    {
        QListWidgetItem* item = Entry(AList, AType);
        ASSERT_NE(item, nullptr) << AType.toStdString();
        const QPoint target = Area()->viewport()->mapToGlobal(ViewOf(AContent));
        EXPECT_TRUE(DragListItemTo(W(), AList, item, target)) << "the drag started";
    }
    void Key(Qt::Key AKey, Qt::KeyboardModifiers AModifiers = Qt::NoModifier)
    {
        QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : Area()->viewport();
        QTest::keyClick(focus, AKey, AModifiers);
        QApplication::processEvents();
    }
    // A content point at fractions of the visible part of the page.
    QPointF Visible(double AFX, double AFY) const
    {
        const QRectF view = Worker()->GetActualVisualWorkContentRect().intersected(
            QRectF(QPointF(0, 0), Worker()->GetContentSize()));
        return QPointF(std::round(view.left() + view.width() * AFX), std::round(view.top() + view.height() * AFY));
    }
    // Undo takes the insertion away exactly, redo puts it back exactly.
    void CheckOneUndoStep(const char* AName, const QString& ABefore, int AStepsBefore)
    {
        const QString after = PageDom(Worker());
        EXPECT_EQ(Steps(), AStepsBefore + 1) << AName << ": one undo step";
        Key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(DomDifference(ABefore, PageDom(Worker())).toStdString(), "") << AName << " undone";
        Key(Qt::Key_Y, Qt::ControlModifier);
        const QString redone = PageDom(Worker());
        EXPECT_EQ(DomDifference(after, redone).toStdString(), "")
            << AName << " redone\n" << after.toStdString() << "\n" << redone.toStdString();
    }

    QString FFile;
};

TEST_F(CatalogueTest, OffersOnlyKindsTheFactoryMakesAndEveryEntryPlacesOne)
{
    TFrame_ComCatalog* cat = Catalogue();
    ASSERT_TRUE(cat->isVisible());
    // Seven drawer entries, named after their categories, in order.
    const QList<TWireDrawerItem*> entries = cat->Drawer()->Items();
    ASSERT_EQ(entries.size(), 7);
    for (int i = 0; i < entries.size(); ++i)
        EXPECT_EQ(entries[i]->TitleText(), EnumStrManager()->GetEnumStr(TWireComsClassify(i + 1)));
    ASSERT_NE(Entry(cat->BasicList(), "Button"), nullptr);
    ASSERT_NE(Entry(cat->BasicList(), "Label"), nullptr);

    const QStringList unbuilt = UnbuiltWireKindTypeIDs();
    int offered = 0;
    for (TComCatalogList* list : cat->AllLists())
        for (int i = 0; i < list->count(); ++i) {
            const QString type = TFrame_ComCatalog::TypeIDOfItem(list->item(i));
            EXPECT_TRUE(TWireFactory::IsRegistered(type)) << type.toStdString();
            EXPECT_FALSE(unbuilt.contains(type)) << type.toStdString();
            ++offered;
        }
    EXPECT_GT(offered, 40);

    // Each drawer entry opens by a click on its title; every entry of its list, double-clicked,
    // places one component of its type, selected.
    for (int e = 0; e < entries.size(); ++e) {
        TWireDrawerTitle* title = entries[e]->Title();
        if (!entries[e]->IsOpen())
            QTest::mouseClick(title, Qt::LeftButton, Qt::NoModifier, QPoint(20, title->height() / 2));
        cat->Drawer()->FinishAnimations();
        QApplication::processEvents();
        ASSERT_EQ(cat->Drawer()->OpenItemIndex(), e);
        EXPECT_EQ(GetAppOption()->ComClassifyOpenedIndex, e);
        TComCatalogList* list = cat->DrawerLists()[e];
        for (int i = 0; i < list->count(); ++i) {
            const QString type = TFrame_ComCatalog::TypeIDOfItem(list->item(i));
            const int count = Root()->Count();
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, CentreOf(list, list->item(i)));
            QApplication::processEvents();
            ASSERT_EQ(Root()->Count(), count + 1) << type.toStdString() << " was not placed";
            ASSERT_NE(Selected(), nullptr) << type.toStdString();
            EXPECT_EQ(Selected()->TypeID(), type);
        }
    }
}

TEST_F(CatalogueTest, DrawerEntryStoredOutOfRangeOpensTheFirst)
{
    GetAppOption()->ComClassifyOpenedIndex = 9;
    W()->FillCatalogLists();
    EXPECT_EQ(Catalogue()->Drawer()->OpenItemIndex(), 0);
    EXPECT_EQ(GetAppOption()->ComClassifyOpenedIndex, 0);
    GetAppOption()->ComClassifyOpenedIndex = 3;
    W()->FillCatalogLists();
    EXPECT_EQ(Catalogue()->Drawer()->OpenItemIndex(), 3);
    // The basic strip: 3 columns up to 120 px, 4 up to 200, one row when wider.
    for (const auto& [width, columns] : {std::pair{100, 3}, {150, 4}, {300, Catalogue()->BasicList()->count()}}) {
        Catalogue()->LayoutBasicList(width);
        EXPECT_EQ(Catalogue()->BasicList()->Columns(), columns) << width;
        EXPECT_EQ(Catalogue()->BasicList()->height(),
                  TFrame_ComCatalog::kBasicRowHeight * Catalogue()->BasicList()->RowsNeeded());
    }
}

TEST_F(CatalogueTest, DraggedEntryLandsAtThePointerAsOneUndoStep)
{
    const QString before = PageDom(Worker());
    const int steps = Steps();
    DragEntry(Catalogue()->BasicList(), "Label", {200, 150});
    ASSERT_EQ(Root()->Count(), 1);
    ASSERT_NE(Selected(), nullptr);
    EXPECT_EQ(Selected()->TypeID(), "Label");
    EXPECT_EQ(QPointF(Selected()->X(), Selected()->Y()), QPointF(200, 150));
    EXPECT_FALSE(Worker()->TopLayer()->isVisible());
    CheckOneUndoStep("drop a label", before, steps);

    // With the grid on, the point is cut down to the grid line: 37 gives 30, never 40.
    Worker()->Params().SetIsSnapToGrid(true);
    Worker()->Params().SetSnapGridSize(10);
    DragEntry(Catalogue()->BasicList(), "Button", {37, 93});
    ASSERT_NE(Selected(), nullptr);
    EXPECT_EQ(Selected()->TypeID(), "Button");
    EXPECT_EQ(QPointF(Selected()->X(), Selected()->Y()), QPointF(30, 90));

    // A drop beside the page (over the left panel) places nothing.
    const int count = Root()->Count();
    QListWidgetItem* item = Entry(Catalogue()->BasicList(), "Label");
    QWidget* vp = Catalogue()->BasicList()->viewport();
    const QPoint start = vp->mapToGlobal(CentreOf(Catalogue()->BasicList(), item));
    Send(vp, QEvent::MouseButtonPress, start, Qt::LeftButton);
    Send(vp, QEvent::MouseMove, start + QPoint(12, 40), Qt::LeftButton);
    Send(vp, QEvent::MouseButtonRelease, start + QPoint(12, 40), Qt::NoButton);
    QApplication::processEvents();
    EXPECT_EQ(Root()->Count(), count);
    EXPECT_FALSE(W()->IsDragDrop());
}

TEST_F(CatalogueTest, DoubleClickAndSearchPlaceAtTheViewCorner)
{
    TComCatalogList* basic = Catalogue()->BasicList();
    const QString before = PageDom(Worker());
    const int steps = Steps();
    QTest::mouseDClick(basic->viewport(), Qt::LeftButton, Qt::NoModifier, CentreOf(basic, Entry(basic, "Button")));
    QApplication::processEvents();
    ASSERT_NE(Selected(), nullptr);
    EXPECT_EQ(Selected()->TypeID(), "Button");
    EXPECT_EQ(QPointF(Selected()->X(), Selected()->Y()), QPointF(24, 24)) << "the view is not scrolled";
    CheckOneUndoStep("double-click", before, steps);

    // The search box finds a type by name; Return places the first match.
    TKvSearchEdit* search = Catalogue()->SearchEdit();
    QTest::mouseClick(search, Qt::LeftButton);
    QTest::keyClicks(search, "Text Area");
    ASSERT_TRUE(testsupport::waitUntil([search] { return search->IsDropDownOpen(); }));
    ASSERT_FALSE(search->SearchResults().isEmpty());
    const QString found = search->SearchResults().first()->GetKey();
    EXPECT_TRUE(TWireFactory::IsRegistered(found));
    const int count = Root()->Count();
    QTest::keyClick(search, Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_EQ(Root()->Count(), count + 1);
    ASSERT_NE(Selected(), nullptr);
    EXPECT_EQ(Selected()->TypeID(), found);
    for (int i = 0; i < search->SearchResults().size(); ++i)
        EXPECT_TRUE(TWireFactory::IsRegistered(search->SearchResults()[i]->GetKey()));
}

TEST_F(CatalogueTest, WindowKeysLettersSlashEscapeAndBackspace)
{
    // The pointer over the middle of the visible page.
    const QPoint inView = Area()->viewport()->rect().center();
    const QPointF content = Worker()->SceneToContent(Area()->ViewToScene(inView));
    const QPointF expected(std::round(content.x()), std::round(content.y()));
    ASSERT_TRUE(QRectF(QPointF(0, 0), Worker()->GetContentSize()).contains(expected));
    const QPoint over = Area()->viewport()->mapToGlobal(inView);
    QCursor::setPos(over);
    if (QCursor::pos() != over)
        GTEST_SKIP() << "this platform does not move the pointer";
    Area()->viewport()->setFocus();

    // Letters place only with the option on.
    GetAppOption()->IsUseSingleLetterShortcut = false;
    Key(Qt::Key_B);
    EXPECT_EQ(Root()->Count(), 0);
    GetAppOption()->IsUseSingleLetterShortcut = true;
    const QString before = PageDom(Worker());
    const int steps = Steps();
    Key(Qt::Key_B);
    ASSERT_EQ(Root()->Count(), 1);
    EXPECT_EQ(Selected()->TypeID(), "Button");
    EXPECT_EQ(QPointF(Selected()->X(), Selected()->Y()), expected) << "at the mouse";
    CheckOneUndoStep("b places a button", before, steps);
    Key(Qt::Key_A);
    ASSERT_EQ(Root()->Count(), 2);
    EXPECT_EQ(Selected()->TypeID(), "Label");

    // Escape clears the selection; Backspace deletes only what is selected.
    Key(Qt::Key_Escape);
    EXPECT_TRUE(Worker()->ActiveGroup()->SelItems().isEmpty());
    Key(Qt::Key_Backspace);
    EXPECT_EQ(Root()->Count(), 2);
    Key(Qt::Key_T);
    ASSERT_EQ(Root()->Count(), 3);
    Key(Qt::Key_Backspace);
    EXPECT_EQ(Root()->Count(), 2) << "the text area just placed is deleted";

    // The slash goes to the catalogue's search box; a letter typed there stays text.
    Key(Qt::Key_Slash);
    EXPECT_EQ(QApplication::focusWidget(), Catalogue()->SearchEdit());
    QTest::keyClick(Catalogue()->SearchEdit(), Qt::Key_B);
    EXPECT_EQ(Catalogue()->SearchEdit()->text(), "b");
    EXPECT_EQ(Root()->Count(), 2);
    GetAppOption()->IsUseSingleLetterShortcut = false;
}

TEST_F(CatalogueTest, FilesDroppedFromOutside)
{
    QImage png(60, 40, QImage::Format_ARGB32);
    png.fill(0xFF22AA44);
    const QString pngFile = FFiles.file("shot.png");
    ASSERT_TRUE(png.save(pngFile));
    // The smallest GIF picture there is (1 x 1), named as if it were a PNG: the bytes decide.
    const QByteArray gif = QByteArray::fromHex("47494638396101000100800000000000ffffff21f90401000000002c00000000010001000002024401003b");
    const QString gifFile = FFiles.file("tiny-gif.png");
    {
        QFile f(gifFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(gif);
    }
    const QString svgFile = FFiles.write("drawing.svg",
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"30\" height=\"30\"><rect width=\"30\" height=\"30\"/></svg>");
    const QString textFile = FFiles.write("notes.txt", "not a picture");

    const auto drop = [this](const QStringList& AFiles, const QPointF& AContent) {
        QMimeData mime;
        QList<QUrl> urls;
        for (const QString& f : AFiles)
            urls << QUrl::fromLocalFile(f);
        mime.setUrls(urls);
        QWidget* vp = Area()->viewport();
        const QPoint at = ViewOf(AContent);
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(vp, &enter);
        EXPECT_TRUE(enter.isAccepted()) << "the window takes local files";
        QDropEvent dropped(QPointF(at), Qt::CopyAction, &mime, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(vp, &dropped);
        QApplication::processEvents();
    };

    // Three pictures land 30 px apart diagonally and end up selected, each its own undo step.
    const int steps = Steps();
    drop({pngFile, gifFile, svgFile}, {100, 100});
    const QList<TWireComponent*> placed = Worker()->ActiveGroup()->SelItems();
    ASSERT_EQ(placed.size(), 3);
    QStringList types;
    for (int i = 0; i < placed.size(); ++i) {
        types << placed[i]->TypeID();
        EXPECT_EQ(QPointF(placed[i]->X(), placed[i]->Y()), QPointF(100 + 30 * i, 100 + 30 * i));
    }
    EXPECT_EQ(types, QStringList({"Image", "Gif", "Svg"}));
    EXPECT_EQ(QSizeF(placed[0]->Width(), placed[0]->Height()), QSizeF(60, 40)) << "the picture's own size";
    EXPECT_EQ(Steps(), steps + 3);

    // A file that is none of these: nothing placed, a message that names it.
    const int count = Root()->Count();
    QString text;
    AnswerNextBox(&text, "BtnOk");
    drop({textFile}, {110, 60});
    ASSERT_TRUE(testsupport::waitUntil([&text] { return !text.isEmpty(); }));
    EXPECT_TRUE(text.contains("notes.txt")) << text.toStdString();
    EXPECT_EQ(Root()->Count(), count);

    // A PNG over 2 MB stops the drop with the size alert.
    QImage noise(1500, 1500, QImage::Format_RGB32);
    quint32 seed = 11;
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            noise.setPixel(x, y, seed | 0xFF000000u);
        }
    const QString bigFile = FFiles.file("big.png");
    ASSERT_TRUE(noise.save(bigFile));
    ASSERT_GT(QFileInfo(bigFile).size(), 2 * 1024 * 1024);
    QString sizeText;
    AnswerNextBox(&sizeText, "BtnOk");
    drop({bigFile, pngFile}, {110, 60});
    EXPECT_EQ(sizeText, "The image cannot exceed 2MB. Please compress it and try again.");
    EXPECT_EQ(Root()->Count(), count) << "the files after a refused one are left out too";

    // A project file opens (the page just edited is saved first, as asked).
    const QString other = WriteProject("Other.wf", {"Elsewhere"});
    AnswerNextBox(nullptr, "BtnNo");
    drop({other}, {110, 60});
    ASSERT_TRUE(testsupport::waitUntil([this, other] {
        return W()->Parts().ProjectManager && W()->Parts().ProjectManager->FileName() == other;
    }));
}

TEST_F(CatalogueTest, LibraryTabsSidePanelsAndToolBar)
{
    // Each tab carries its library's name and shows its library (none says it comes later).
    TFrame_LibButtonBar* bar = W()->Parts().LibButtonBar;
    const struct { TLibType Type; const char* Name; bool Later; } tabs[] = {
        {TLibType::LtCom, "Components", false}, {TLibType::LtIcon, "Icons", false},
        {TLibType::LtUserLibs, "My Libraries", false}, {TLibType::LtMaster, "Master", false}};
    for (const auto& t : tabs) {
        QFrame* tab = bar->Tab(t.Type);
        QTest::mouseClick(tab, Qt::LeftButton, Qt::NoModifier, tab->rect().center());
        EXPECT_EQ(W()->Parts().CurrentLibType, t.Type);
        EXPECT_TRUE(W()->LibraryPanel(t.Type)->isVisible()) << t.Name;
        // Whole, or (in a column too narrow for the four names) cut with a mark while the
        // tab's hint names it whole.
        const QString name = QString::fromLatin1(t.Name);
        bool named = false;
        for (QLabel* label : tab->findChildren<QLabel*>()) {
            const QString shown = label->text();
            const bool cut = shown.endsWith(QChar(0x2026)) && name.startsWith(shown.chopped(1))
                && tab->toolTip().contains(name);
            named = named || (label->isVisible() && (shown.contains(name) || cut));
        }
        EXPECT_TRUE(named) << t.Name;
        auto* hint = W()->LibraryPanel(t.Type)->findChild<QLabel*>(W()->LibraryPanel(t.Type)->objectName() + "_Hint");
        EXPECT_EQ(hint != nullptr, t.Later) << t.Name;
    }
    QTest::mouseClick(bar->Tab(TLibType::LtCom), Qt::LeftButton);
    EXPECT_TRUE(Catalogue()->isVisible());
    // Ctrl+Tab walks the libraries in turn and comes back round.
    FocusPage();
    for (TLibType next : {TLibType::LtIcon, TLibType::LtUserLibs, TLibType::LtMaster, TLibType::LtCom}) {
        Key(Qt::Key_Tab, Qt::ControlModifier);
        EXPECT_EQ(W()->Parts().CurrentLibType, next);
    }

    // The bar's expand box gives the libraries the page tree's room, and back; kept in the options.
    QTest::mouseClick(bar->LayoutButton(), Qt::LeftButton);
    EXPECT_FALSE(W()->Parts().TreeContainer->isVisible());
    EXPECT_EQ(GetAppOption()->GetMainView()->LibsPanelExpandState, TLibsExpandState::esMax);
    EXPECT_EQ(bar->LayoutButton()->toolTip(), "Restore");
    QTest::mouseClick(bar->LayoutButton(), Qt::LeftButton);
    EXPECT_TRUE(W()->Parts().TreeContainer->isVisible());
    EXPECT_GE(W()->Parts().TreeContainer->height(), 130) << "the page tree keeps some rows";
    EXPECT_EQ(GetAppOption()->GetMainView()->LibsPanelExpandState, TLibsExpandState::esNormal);

    // The side-panel button hides both panels and shows them again, at the width they had.
    QToolButton* expand = W()->findChild<QToolButton*>("Btn_LayExpand");
    ASSERT_TRUE(expand->isVisible());
    EXPECT_EQ(expand->toolTip(), "Hide sidebar");
    auto* columns = W()->findChild<QSplitter*>("Splitter_Main");
    const int width = W()->Parts().LeftPanel->width();
    ASSERT_GE(width, 210);
    QTest::mouseClick(expand, Qt::LeftButton);
    EXPECT_FALSE(W()->Parts().LeftPanel->isVisible());
    EXPECT_FALSE(W()->Parts().RightPanel->isVisible());
    EXPECT_EQ(expand->toolTip(), "Show sidebar");
    EXPECT_FALSE(GetAppOption()->IsLeftPanelVisible);
    EXPECT_EQ(GetAppOption()->LeftPanelExpandWidth, width);
    QTest::mouseClick(expand, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(W()->Parts().LeftPanel->isVisible());
    EXPECT_TRUE(W()->Parts().RightPanel->isVisible());
    EXPECT_EQ(W()->Parts().LeftPanel->width(), width);
    // A stored width below the minimum comes back at 210.
    QTest::mouseClick(expand, Qt::LeftButton);
    GetAppOption()->LeftPanelExpandWidth = 150;
    W()->SetLeftPanelHidden(false);
    QApplication::processEvents();
    EXPECT_EQ(W()->Parts().LeftPanel->width(), 210);
    W()->SetRightPanelHidden(false);

    // A double click on the column splitter folds the left panel away.
    QWidget* handle = columns->handle(1);
    QTest::mouseDClick(handle, Qt::LeftButton, Qt::NoModifier, handle->rect().center());
    EXPECT_FALSE(W()->Parts().LeftPanel->isVisible());
    QTest::mouseDClick(handle, Qt::LeftButton, Qt::NoModifier, handle->rect().center());
    EXPECT_TRUE(W()->Parts().LeftPanel->isVisible());

    // The centre group sits over the middle of the work area as far as the left group
    // leaves room (it never covers that group); its buttons name their command.
    QWidget* centre = W()->Parts().ToolbarCenter;
    ASSERT_TRUE(centre->isVisible());
    const int workMiddle = W()->Parts().WorkMain->mapTo(W(), QPoint(W()->Parts().WorkMain->width() / 2, 0)).x();
    const int centreMiddle = centre->mapTo(W(), QPoint(centre->width() / 2, 0)).x();
    const int leftEnd = W()->Parts().ToolBar->findChild<QWidget*>("Lay_Left_Toolbar")->geometry().right();
    const int rightStart = W()->Parts().ToolBar->findChild<QWidget*>("Lay_Right_ToolBar")->geometry().left();
    EXPECT_GT(centre->geometry().left(), leftEnd);
    EXPECT_LT(centre->geometry().right(), rightStart);
    if (std::abs(workMiddle - centreMiddle) > 2) {
        // Off the middle only as far as a neighbour group (or the "»" after the left one) asks.
        const int leftGap = centre->geometry().left() - leftEnd;
        const int rightGap = rightStart - centre->geometry().right();
        EXPECT_TRUE(centreMiddle > workMiddle ? leftGap <= 40 : rightGap <= 10)
            << "moved just clear of its neighbour: " << leftGap << " and " << rightGap;
    }
    auto* run = centre->findChild<QToolButton*>("Btn_Run");
    EXPECT_TRUE(run->toolTip().startsWith("Preview (F5)")) << run->toolTip().toStdString();
    EXPECT_EQ(run->isEnabled(), W()->Action("Act_Preview")->isEnabled());
    auto* save = W()->Parts().ToolBar->findChild<QToolButton*>("Btn_Save");
    EXPECT_EQ(save->toolTip(), "Save (Ctrl+S)");

    // The status bar's mark switch hides the page's link and interaction marks, and keeps it.
    auto* marks = W()->findChild<QToolButton*>("Btn_ShowComLinksFlag");
    ASSERT_NE(marks, nullptr);
    EXPECT_EQ(marks->toolTip(), "Show/hide component mark");
    const bool shown = Worker()->IsShowComLinkFlag();
    EXPECT_EQ(marks->isChecked(), shown);
    QTest::mouseClick(marks, Qt::LeftButton);
    EXPECT_EQ(Worker()->IsShowComLinkFlag(), !shown);
    EXPECT_EQ(GetAppOption()->GetWorker()->IsShowComLinkFlag, !shown);
    QTest::mouseClick(marks, Qt::LeftButton);
    EXPECT_EQ(Worker()->IsShowComLinkFlag(), shown);
}

// The library tabs' names stand apart as drawn, in a narrow left panel and a wide one: the
// text of one tab ends well before the next one's begins.
TEST_F(CatalogueTest, LibraryTabNamesAreDrawnApart)
{
    TFrame_LibButtonBar* bar = W()->Parts().LibButtonBar;
    const TLibType order[] = {TLibType::LtCom, TLibType::LtIcon, TLibType::LtUserLibs, TLibType::LtMaster};
    for (const int width : {210, 260, 400}) {
        GetAppOption()->LeftPanelExpandWidth = width;
        W()->SetLeftPanelHidden(false);
        QApplication::processEvents();
        // Each tab's name as drawn: the shown label's text, centred in it.
        QList<QPair<int, int>> spans;
        for (TLibType type : order) {
            QFrame* tab = bar->Tab(type);
            for (QLabel* label : tab->findChildren<QLabel*>()) {
                if (!label->isVisible())
                    continue;
                const int text = label->fontMetrics().horizontalAdvance(label->text());
                const int left = label->mapTo(bar, QPoint(0, 0)).x() + (label->width() - text) / 2;
                spans << qMakePair(left, left + text);
            }
        }
        ASSERT_EQ(spans.size(), 4) << width;
        for (int i = 0; i + 1 < spans.size(); ++i)
            EXPECT_GE(spans[i + 1].first - spans[i].second, 8)
                << "at " << W()->Parts().LeftPanel->width() << " px the names of tabs " << i << " and " << i + 1 << " run together";
    }
}

TEST_F(CatalogueTest, ZoomBoxFollowsAndSetsTheZoom)
{
    TPercentComboEdit* box = W()->Parts().ZoomBox;
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->isVisible());
    EXPECT_EQ(box->currentText(), "100%");
    EXPECT_EQ(box->Items().first(), "6%");
    EXPECT_EQ(box->Items().last(), "400%");

    // A typed number, committed with Enter, zooms; beyond the last step it stops there.
    const struct { const char* Typed; float Scale; const char* Shown; } cases[] = {
        {"50", 0.5f, "50%"}, {"1000", 4.0f, "400%"}, {"3", 0.06f, "6%"}, {"125%", 1.25f, "125%"}};
    for (const auto& c : cases) {
        QTest::mouseClick(box->lineEdit(), Qt::LeftButton);
        box->lineEdit()->selectAll();
        QTest::keyClicks(box->lineEdit(), c.Typed);
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_FLOAT_EQ(Worker()->ScaleValue(), c.Scale) << c.Typed;
        EXPECT_EQ(box->currentText(), c.Shown) << c.Typed;
    }
    // A zoom by key shows in the box.
    FocusPage();
    Key(Qt::Key_1, Qt::ControlModifier);
    EXPECT_FLOAT_EQ(Worker()->ScaleValue(), 1.0f);
    EXPECT_EQ(box->currentText(), "100%");
}

TEST_F(CatalogueTest, BuildAPageUndoItAllRedoSaveAndReopen)
{
    // Three entries dragged from the catalogue, then the label copied and pasted through the
    // context menus; each step is one undo step.
    QStringList pages{PageDom(Worker())};
    const struct { const char* Type; double FX, FY; } drops[] = {
        {"Label", 0.1, 0.1}, {"Button", 0.5, 0.1}, {"Image", 0.1, 0.4}};
    for (const auto& d : drops) {
        DragEntry(Catalogue()->BasicList(), d.Type, Visible(d.FX, d.FY));
        ASSERT_NE(Selected(), nullptr) << d.Type;
        EXPECT_EQ(Selected()->TypeID(), d.Type);
        pages << PageDom(Worker());
    }
    TWireComponent* label = Root()->Items().first();
    const QPointF onLabel(label->X() + 5, label->Y() + 5);
    const auto menuAt = [this](const QPointF& AAt, const char* AAction) {
        return ChooseFromMenu(
            [&] {
                QTest::mouseClick(W()->windowHandle(), Qt::RightButton, Qt::NoModifier,
                                  Area()->viewport()->mapTo(W(), ViewOf(AAt)));
            },
            QString::fromLatin1(AAction));
    };
    QTest::mouseClick(Area()->viewport(), Qt::LeftButton, Qt::NoModifier, ViewOf(onLabel));
    ASSERT_EQ(Selected(), label);
    ASSERT_TRUE(menuAt(onLabel, "Act_CopyCom"));
    Key(Qt::Key_Escape);
    ASSERT_TRUE(Worker()->ActiveGroup()->SelItems().isEmpty());
    const QPointF empty = Visible(0.6, 0.6);
    ASSERT_TRUE(menuAt(empty, "Act_PasteComFromMousePoint"));
    QApplication::processEvents();
    ASSERT_EQ(Root()->Count(), 4);
    EXPECT_EQ(Selected()->TypeID(), "Label");
    pages << PageDom(Worker());

    // Back step by step to the empty page, then forward again to the built one.
    for (int i = pages.size() - 2; i >= 0; --i) {
        Key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(DomDifference(pages[i], PageDom(Worker())).toStdString(), "") << "undo to step " << i;
    }
    EXPECT_EQ(Root()->Count(), 0);
    for (int i = 1; i < pages.size(); ++i) {
        Key(Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(DomDifference(pages[i], PageDom(Worker())).toStdString(), "") << "redo to step " << i;
    }
    // Saved and opened again, the page is the same.
    const QString built = PageDom(Worker());
    Key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_FALSE(W()->Parts().ProjectManager->GetDocument()->IsModified());
    ASSERT_TRUE(W()->Projects()->CloseProject(false));
    W()->OpenProjectFromFile(FFile, true);
    ASSERT_TRUE(Worker());
    EXPECT_EQ(DomDifference(built, PageDom(Worker())).toStdString(), "");
    EXPECT_EQ(Root()->Count(), 4);
}

TEST_F(CatalogueTest, EscapeLeavesSelectionThenGroupAndSpacePansThePage)
{
    // Two components grouped, the group entered and a child selected.
    for (const QPointF& at : {Visible(0.1, 0.1), Visible(0.3, 0.1)})
        W()->Parts().Inserter->InsertComponentAt("Button", false, float(at.y()), float(at.x()));
    ASSERT_EQ(Root()->Count(), 2);
    FocusPage();
    Key(Qt::Key_A, Qt::ControlModifier);
    Key(Qt::Key_G, Qt::ControlModifier);
    ASSERT_EQ(Root()->Count(), 1);
    Key(Qt::Key_Return);
    TWireGroup* group = Worker()->ActiveGroup();
    ASSERT_NE(group, Root());
    group->SelOneItem(group->Items().first());
    // The first Escape clears the selection, the second leaves the group.
    Key(Qt::Key_Escape);
    EXPECT_EQ(Worker()->ActiveGroup(), group);
    EXPECT_TRUE(group->SelItems().isEmpty());
    Key(Qt::Key_Escape);
    EXPECT_EQ(Worker()->ActiveGroup(), Root());

    // Held over a page larger than its view, the space bar pans; let go, it stops.
    Worker()->SetScaleValue(4);
    QApplication::processEvents();
    const QPoint over = Area()->viewport()->mapToGlobal(Area()->viewport()->rect().center());
    QCursor::setPos(over);
    if (QCursor::pos() != over)
        GTEST_SKIP() << "this platform does not move the pointer";
    FocusPage();
    QTest::keyPress(Area()->viewport(), Qt::Key_Space);
    EXPECT_TRUE(Worker()->IsDragging());
    QTest::keyRelease(Area()->viewport(), Qt::Key_Space);
    EXPECT_FALSE(Worker()->IsDragging());
}

// A table from the catalogue is the table its sheet makes: undo and redo, and a save and a
// reopen, bring back the very table that was inserted, as stored and as drawn, whether it
// was dragged onto the page or double-clicked.
TEST_F(CatalogueTest, ATableFromTheCatalogueComesBackTheSameAfterUndoRedoAndReopen)
{
    TComCatalogList* list = nullptr;
    for (TComCatalogList* l : Catalogue()->AllLists())
        if (Entry(l, "Table"))
            list = l;
    ASSERT_NE(list, nullptr);
    // The table as the page shows it, nothing selected.
    const auto drawn = [&](const QString& AID) {
        Key(Qt::Key_Escape);
        QApplication::processEvents();
        TWireComponent* table = Root()->GetComByID(AID, true);
        if (!table)
            return QImage();
        const QRect at(ViewOf(QPointF(table->X() - 2, table->Y() - 2)),
                       ViewOf(QPointF(table->X() + table->Width() + 2, table->Y() + table->Height() + 2)));
        return Area()->viewport()->grab(at).toImage();
    };
    const struct {
        const char* Way;
        std::function<void()> Insert;
    } ways[] = {
        {"dragged", [&] { DragEntry(list, "Table", Visible(0.05, 0.05)); }},
        {"double-clicked",
         [&] {
             QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, CentreOf(list, Entry(list, "Table")));
             QApplication::processEvents();
         }},
    };
    QMap<QString, QImage> looks;
    for (const auto& w : ways) {
        SCOPED_TRACE(w.Way);
        const QString before = PageDom(Worker());
        const int steps = Steps();
        w.Insert();
        ASSERT_NE(Selected(), nullptr);
        ASSERT_EQ(Selected()->TypeID(), "Table");
        const QString id = Selected()->ID();
        const QString inserted = PageDom(Worker());
        looks[id] = drawn(id);
        ASSERT_FALSE(looks[id].isNull());
        EXPECT_EQ(Steps(), steps + 1);

        Key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(DomDifference(before, PageDom(Worker())).toStdString(), "") << "undone";
        Key(Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(DomDifference(inserted, PageDom(Worker())).toStdString(), "") << "redone";
        EXPECT_TRUE(drawn(id) == looks[id]) << "redone, drawn as inserted";
    }

    const QString page = PageDom(Worker());
    Key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(W()->Projects()->CloseProject(false));
    W()->OpenProjectFromFile(FFile, true);
    ASSERT_TRUE(Worker());
    FocusPage();
    EXPECT_EQ(DomDifference(page, PageDom(Worker())).toStdString(), "") << "reopened";
    for (auto it = looks.cbegin(); it != looks.cend(); ++it)
        EXPECT_TRUE(drawn(it.key()) == it.value()) << "reopened, drawn as inserted";
}

} // namespace
