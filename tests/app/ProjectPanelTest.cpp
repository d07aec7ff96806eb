// The left column's project panel, recycle bin and master list in the shown window, driven
// as a user does: pages deleted into the bin come back through "Move to" or a drag onto the
// tree (as copies with new IDs), go for good one by one or all at once; the bin's handle
// sizes it within its limits; masters are placed by a double click or a drag onto the
// canvas (one undo step), renamed with F2 and deleted only while no page uses them; the
// panel's buttons follow the tree.
#include "CanvasWindowFixture.h"

#include "Libs/KvComs/KvSearchEdit.h"
#include "PCommon/PageTree/FormProjectPaste.h"
#include "PCommon/PageTree/FrameMasterDisplay.h"
#include "PCommon/PageTree/FrameProjectPanel.h"
#include "PCommon/PageTree/FrameTrashDisplay.h"
#include "PCommon/PageTree/UWireProjectTree.h"
#include "PCommon/Pages/UWireAbstractDocument.h"
#include "app/FrameLibButtonBar.h"
#include "PCommon/Pages/UWireZipArchive.h"
#include "support/PaintedBounds.h"
#include "support/ProjectFixture.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QMenu>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

const char* const kHeaderMaster = R"(<control controlID="M" controlTypeID="__group__" x="0" y="0" w="200" h="48" zOrder="0">
  <groupChildrenDescriptors>
    <control controlID="C1" controlTypeID="Border" x="0" y="0" w="100" h="48" zOrder="0"/>
    <control controlID="C2" controlTypeID="Border" x="100" y="0" w="100" h="48" zOrder="1"/>
  </groupChildrenDescriptors></control>)";

class ProjectPanelTest : public CanvasWindowTest {
protected:
    void SetUp() override
    {
        OpenPageWith(QStringLiteral(R"(<control controlID="a" controlTypeID="Shape" x="20" y="100" w="80" h="30" zOrder="0"/>)"));
    }
    TWireProjectTree* Tree() const { return dynamic_cast<TWireProjectTree*>(W()->Parts().ProjectManager->Display()); }
    TWireAbstractDocument* Doc() const { return W()->Parts().ProjectManager->GetDocument(); }
    TFrame_ProjectPanel* Panel() const { return W()->Parts().ProjectPanel; }
    TFrame_TrashDisplay* Trash() const { return dynamic_cast<TFrame_TrashDisplay*>(W()->Parts().ProjectManager->TrashDisplay()); }
    TFrame_MasterDisplay* Masters() const { return dynamic_cast<TFrame_MasterDisplay*>(W()->Parts().ProjectManager->Masters()); }
    int Steps() const { return Worker()->GetUndoManager()->CurrentPage()->Header(); }
    TWireAbstractNode* Page(const QString& ATitle) const
    {
        for (TWirePage* page : Doc()->GetAllPages())
            if (page->Title() == ATitle && !page->IsTrashNode())
                return page;
        return nullptr;
    }
    QPoint CaptionOf(TWireAbstractNode* ANode) const
    {
        const QRect text = Tree()->ItemLayout(Tree()->FindTreeViewItem(ANode)).Text;
        return QPoint(text.left() + 4, text.center().y());
    }
    // Selects the page in the tree and deletes it into the recycle bin, answering Yes.
    void TrashPage(const QString& ATitle)
    {
        TWireAbstractNode* page = Page(ATitle);
        ASSERT_NE(page, nullptr);
        QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, Qt::NoModifier, CaptionOf(page));
        AnswerNextBox(nullptr, "BtnYes");
        QTest::keyPress(Tree(), Qt::Key_Delete);
        QTest::keyRelease(Tree(), Qt::Key_Delete);
        QApplication::processEvents();
        ASSERT_TRUE(page->IsTrashNode());
    }
    void ClickButton(const char* AName)
    {
        QToolButton* b = Panel()->Button(QString::fromLatin1(AName));
        ASSERT_NE(b, nullptr) << AName;
        QTest::mouseClick(b, Qt::LeftButton);
        QApplication::processEvents();
    }
    void RightClickTile(QListWidget* AList, int ARow, const QString& AAction)
    {
        const QPoint at = AList->visualItemRect(AList->item(ARow)).center();
        EXPECT_TRUE(ChooseFromMenu(
            [AList, at] {
                QContextMenuEvent menu(QContextMenuEvent::Mouse, at, AList->viewport()->mapToGlobal(at));
                QApplication::sendEvent(AList->viewport(), &menu);
            },
            AAction))
            << AAction.toStdString();
        QApplication::processEvents();
    }
    QStringList TrashTitles() const
    {
        QStringList titles;
        for (const TWireAbstractNode* n : Doc()->TrashModule()->NodeItems())
            titles << n->Title();
        return titles;
    }
    TWireMasterPage* AddMaster(const QString& ATitle)
    {
        TWireMasterPage* m = Doc()->AddMaster(ATitle);
        m->MasterDocument()->LoadFromXml(QString::fromUtf8(kHeaderMaster));
        Masters()->RefreshMasters();
        return m;
    }
    QList<TWireGroup*> MasterInstances() const
    {
        QList<TWireGroup*> found;
        for (TWireComponent* c : Root()->Items())
            if (c->TypeID() == QLatin1String("Master"))
                found << qobject_cast<TWireGroup*>(c);
        return found;
    }
};

TEST_F(ProjectPanelTest, TrashedPagesComeBackAsCopiesByMoveToOrADragAndGoForGood)
{
    ASSERT_NE(Trash(), nullptr);
    // The panel's expand box gives the tree the libraries' room; a low bin leaves its
    // first rows uncovered.
    GetAppOption()->GetProject()->PageTrashHeight = 150;
    ClickButton("Rect_Layout");
    ASSERT_EQ(Panel()->LibsExpandState(), TLibsExpandState::esMin);
    EXPECT_EQ(Panel()->Button("Rect_Layout")->toolTip(), "Restore");
    TrashPage("Second");
    const QString oldID = Doc()->TrashModule()->NodeItems().first()->ID();
    // The bin's button shows the panel over the bottom of the tree, with the page's tile.
    EXPECT_FALSE(Trash()->isVisible());
    ClickButton("Btn_ShowPageTrash");
    ASSERT_TRUE(Trash()->isVisible());
    QWidget* area = Panel()->TreeArea();
    EXPECT_EQ(Trash()->geometry(), QRect(0, area->height() - Trash()->height(), area->width(), Trash()->height()));
    EXPECT_EQ(Panel()->Button("Btn_ShowPageTrash")->toolTip(), "Hide Recycle Bin");
    TKVListBox* list = Trash()->List();
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), "Second");
    // A page without a thumbnail shows white and keeps that thumbnail.
    auto* trashed = dynamic_cast<TWireAbstractPage*>(Doc()->TrashModule()->NodeItems().first());
    ASSERT_FALSE(trashed->Thumb().isNull());
    EXPECT_EQ(trashed->Thumb().pixel(80, 80), 0xFFFFFFFFu);

    // "Move to" the project's root: a copy with a new ID joins the tree, the bin empties.
    testsupport::OnModal([](QDialog* ADialog) {
        auto* paste = qobject_cast<TFrmProjectPaste*>(ADialog);
        ASSERT_NE(paste, nullptr);
        TWireTreeView* targets = paste->TreeView();
        targets->SelectItems({targets->TopItem(0)});
        QApplication::processEvents();
        QTest::mouseClick(ADialog->findChild<QAbstractButton*>("BtnOk"), Qt::LeftButton);
    });
    RightClickTile(list, 0, "Mem_MoveTo");
    EXPECT_TRUE(testsupport::waitUntil([this] { return Doc()->TrashModule()->NodeItems().isEmpty(); }));
    TWireAbstractNode* back = Page("Second");
    ASSERT_NE(back, nullptr);
    EXPECT_NE(back->ID(), oldID);
    EXPECT_EQ(list->count(), 0);

    // Trashed again and dragged from the bin onto the tree's first page: it comes back and opens.
    TrashPage("Second");
    ASSERT_TRUE(testsupport::waitUntil([list] { return list->count() == 1; }));
    const QString secondID = Doc()->TrashModule()->NodeItems().first()->ID();
    TWireAbstractNode* home = Doc()->MainModule()->AllNodeItems().front();
    const QPoint onHome = Tree()->viewport()->mapToGlobal(CaptionOf(home) + QPoint(0, 6));
    ASSERT_FALSE(Trash()->geometry().contains(Trash()->parentWidget()->mapFromGlobal(onHome)));
    ASSERT_TRUE(DragListItemTo(W(), list, list->item(0), onHome));
    EXPECT_TRUE(testsupport::waitUntil([this] { return Doc()->TrashModule()->NodeItems().isEmpty(); }));
    back = Page("Second");
    ASSERT_NE(back, nullptr);
    EXPECT_NE(back->ID(), secondID);
    EXPECT_EQ(Worker()->CurrentPage(), back);
    EXPECT_TRUE(testsupport::waitUntil([list] { return list->count() == 0; }));

    // "Delete all" with Yes: the trashed pages are gone for good.
    TrashPage("Second");
    ASSERT_TRUE(testsupport::waitUntil([list] { return list->count() == 1; }));
    QString asked;
    AnswerNextBox(&asked, "BtnYes");
    RightClickTile(list, 0, "Mem_DeleteAll");
    EXPECT_EQ(asked, "Are your sure you want to remove all the pages in the Recycle Bin?");
    EXPECT_TRUE(TrashTitles().isEmpty());
    EXPECT_EQ(list->count(), 0);
    EXPECT_EQ(Page("Second"), nullptr);

    // The panel's close button hides it and releases the bar's button.
    QTest::mouseClick(Trash()->CloseButton(), Qt::LeftButton);
    EXPECT_FALSE(Trash()->isVisible());
    EXPECT_FALSE(Panel()->Button("Btn_ShowPageTrash")->isChecked());
}

TEST_F(ProjectPanelTest, TheBinsHandleKeepsItsHeightWithinItsLimitsAndRefreshesOnlyWhenShown)
{
    GetAppOption()->GetProject()->PageTrashHeight = 275;
    // Hidden, a refresh request does nothing.
    Trash()->RefreshTrash();
    EXPECT_FALSE(Trash()->RefreshTimer()->isActive());
    ClickButton("Btn_ShowPageTrash");
    ASSERT_EQ(Trash()->height(), 275);
    TTrashSplitter* handle = Trash()->Splitter();
    // Each drag starts where the handle now is; a height out of 150..500 leaves it as it was.
    const struct { int Up; int Height; } drags[] = {{225, 500}, {1, 500}, {-350, 150}, {-1, 150}, {100, 250}};
    for (const auto& d : drags) {
        const QPoint start = handle->mapToGlobal(handle->rect().center());
        SendMouse(handle, QEvent::MouseButtonPress, start, Qt::LeftButton);
        SendMouse(handle, QEvent::MouseMove, start - QPoint(0, d.Up), Qt::LeftButton);
        SendMouse(handle, QEvent::MouseButtonRelease, start - QPoint(0, d.Up), Qt::NoButton);
        EXPECT_EQ(Trash()->height(), d.Height) << "dragged up " << d.Up;
        // The panel grows upwards: its bottom stays on the tree's bottom.
        EXPECT_EQ(Trash()->geometry().bottom(), Panel()->TreeArea()->height() - 1);
    }
    // Shown, requests gather into one rebuild; hiding keeps the height for next time.
    Trash()->RefreshTrash();
    EXPECT_TRUE(Trash()->RefreshTimer()->isActive());
    ClickButton("Btn_ShowPageTrash");
    EXPECT_FALSE(Trash()->isVisible());
    EXPECT_EQ(GetAppOption()->GetProject()->PageTrashHeight, 250);
}

TEST_F(ProjectPanelTest, MastersArePlacedRenamedAndDeletedOnlyWhileUnused)
{
    ASSERT_NE(Masters(), nullptr);
    QFrame* tab = W()->Parts().LibButtonBar->Tab(TLibType::LtMaster);
    QTest::mouseClick(tab, Qt::LeftButton, Qt::NoModifier, tab->rect().center());
    TWireMasterPage* header = AddMaster("Header");
    TWireMasterPage* footer = AddMaster("Footer");
    TKVListBox* list = Masters()->List();
    ASSERT_TRUE(list->isVisible());
    ASSERT_EQ(list->count(), 2);
    const auto tileOf = [list](TWireMasterPage* AMaster) -> QListWidgetItem* {
        for (int i = 0; i < list->count(); ++i)
            if (TFrame_MasterDisplay::MasterOfItem(list->item(i)) == AMaster)
                return list->item(i);
        return nullptr;
    };

    // A double click places an instance of the master on the page: one undo step.
    const int before = Steps();
    const QPoint headerAt = list->visualItemRect(tileOf(header)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, headerAt);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, headerAt);
    QApplication::processEvents();
    ASSERT_EQ(MasterInstances().size(), 1);
    EXPECT_EQ(MasterInstances().first()->MasterID(), header->ID());
    EXPECT_EQ(MasterInstances().first()->Width(), 200);
    EXPECT_EQ(Steps(), before + 1);
    FocusPage();
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(MasterInstances().isEmpty());
    Key(Qt::Key_Y, Qt::ControlModifier);
    ASSERT_EQ(MasterInstances().size(), 1);

    // Dragged onto the canvas, the tile places one where it is let go.
    ASSERT_TRUE(DragListItemTo(W(), list, tileOf(footer), Area()->viewport()->mapToGlobal(ViewOf(QPointF(60, 300)))));
    ASSERT_EQ(MasterInstances().size(), 2);
    EXPECT_EQ(QPointF(MasterInstances().last()->X(), MasterInstances().last()->Y()), QPointF(60, 300));

    // The header is used by the open page: Delete is refused, naming the page.
    list->setCurrentItem(tileOf(header));
    QString refused;
    AnswerNextBox(&refused, "BtnOk");
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_TRUE(refused.startsWith("This master is used by the following page(s):")) << refused.toStdString();
    EXPECT_TRUE(refused.contains(Worker()->CurrentPage()->Title())) << refused.toStdString();
    EXPECT_EQ(Doc()->FindMasterByID(header->ID()), header);

    // F2 renames in place; a title that is no valid file name is refused.
    const struct { const char* Typed; const char* Title; } renames[] = {{"Top.", "Header"}, {"  Top bar ", "Top bar"}};
    for (const auto& r : renames) {
        list->setCurrentItem(tileOf(header));
        QTest::keyClick(list, Qt::Key_F2);
        QLineEdit* edit = Masters()->EditControl();
        ASSERT_TRUE(edit->isVisible());
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromUtf8(r.Typed));
        QTest::keyClick(edit, Qt::Key_Return);
        // The rename lands a moment after the edit ends.
        QTest::qWait(40);
        testsupport::waitUntil([&] { return header->Title() == QString::fromUtf8(r.Title); });
        EXPECT_EQ(header->Title(), QString::fromUtf8(r.Title)) << r.Typed;
    }
    EXPECT_EQ(tileOf(header)->text(), "Top bar");

    // Once the page no longer uses it (both instances deleted), the footer goes. Its ID is
    // kept: the deletion frees the master.
    const QString footerID = footer->ID();
    Root()->SelNone(true);
    for (TWireGroup* c : MasterInstances())
        if (c->MasterID() == footerID)
            Root()->SelOneItem(c);
    FocusPage();
    Key(Qt::Key_Delete);
    list->setCurrentItem(tileOf(footer));
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(Doc()->FindMasterByID(footerID), nullptr);
    EXPECT_EQ(list->count(), 1);
}

TEST_F(ProjectPanelTest, ThePanelsButtonsFollowTheTree)
{
    const int pages = Doc()->GetAllPageCount();
    ClickButton("Btn_NewPage");
    EXPECT_EQ(Doc()->GetAllPageCount(), pages + 1);
    TWirePage* open = Worker()->CurrentPage();
    ASSERT_NE(open, nullptr);

    // A swatch of the status pop-up gives the selected page its colour.
    QToolButton* status = Panel()->Button("Btn_ChangePageStatus");
    ASSERT_TRUE(status->isEnabled());
    QTest::mouseClick(status, Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([this] { return Panel()->StatusPopup()->isVisible(); }));
    QTest::mouseClick(Panel()->StatusPopup()->findChild<QToolButton*>("Rect_PageStatusRed"), Qt::LeftButton);
    EXPECT_EQ(open->PageStatus(), TWirePageStatus::psRed);
    EXPECT_FALSE(status->isChecked());

    // Numbering marks the project changed only when it changes the stored setting.
    Doc()->SetIsModified(false);
    QToolButton* numbers = Panel()->Button("Btn_ShowIndexTitle");
    QTest::mouseClick(numbers, Qt::LeftButton);
    EXPECT_TRUE(Doc()->ProjectParam()->Params.FIsShowIndexTitle);
    EXPECT_TRUE(Doc()->IsModified());
    EXPECT_EQ(numbers->toolTip(), "Hide page numbers");
    QTest::mouseClick(numbers, Qt::LeftButton);
    EXPECT_FALSE(Doc()->ProjectParam()->Params.FIsShowIndexTitle);

    // Hiding the page from the demo, and showing it again.
    QToolButton* hide = Panel()->Button("Btn_HideNode");
    QTest::mouseClick(hide, Qt::LeftButton);
    EXPECT_FALSE(open->IsShowNode());
    EXPECT_EQ(hide->toolTip(), "Show the page in the demo");
    QTest::mouseClick(hide, Qt::LeftButton);
    EXPECT_TRUE(open->IsShowNode());

    // The quick search finds a page by its title and opens the one chosen.
    ClickButton("Btn_Search");
    TKvSearchEdit* search = Panel()->SearchEdit();
    ASSERT_TRUE(search->isVisible());
    search->setFocus();
    QTest::keyClicks(search, QStringLiteral("Secon"));
    ASSERT_TRUE(testsupport::waitUntil([search] { return search->IsDropDownOpen(); }));
    QTest::keyClick(search, Qt::Key_Down);
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_TRUE(testsupport::waitUntil([this] { return Worker()->CurrentPage() && Worker()->CurrentPage()->Title() == "Second"; }));
    ClickButton("Btn_Search");
    EXPECT_FALSE(search->isVisible());

    // Without a project every page button is off.
    ASSERT_TRUE(W()->Projects()->CloseProject(false));
    Panel()->SetButtonEnabledState();
    for (const char* name : {"Btn_NewPage", "BtnNewFolder", "Btn_ProjectMoveUp", "Btn_ProjectMoveDown",
                             "Btn_ChangePageStatus", "Btn_HideNode", "Btn_ShowPageTrash"})
        EXPECT_FALSE(Panel()->Button(QString::fromLatin1(name))->isEnabled()) << name;
}

// A project whose trashed page and master carry small thumbnails, as older files may: a
// tile shows the picture filling its room, keeping its shape, and no column of tiles is
// narrower than that room once the list is shown.
TEST_F(ProjectPanelTest, SmallThumbnailsFillTheirTiles)
{
    const QColor colour(0x20, 0xA0, 0xD0);
    const QString thumbs = QStringLiteral("9A5BF20F-8912-4F74-9E2A-3A99ECE6F33E/");
    TZipArchive zip;
    for (const auto& [name, data] : testsupport::FixtureProjectEntries())
        zip.Write(name, data);
    zip.Write(thumbs + testsupport::fixture::Old + QStringLiteral(".png"), testsupport::SolidPngBytes(colour, QSize(40, 30)));
    zip.Write(thumbs + testsupport::fixture::Header + QStringLiteral(".png"), testsupport::SolidPngBytes(colour, QSize(30, 40)));
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("Small.wf"));
    {
        QSaveFile out(file);
        const QByteArray bytes = zip.Commit();
        ASSERT_TRUE(out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() && out.commit());
    }
    ASSERT_TRUE(W()->Projects()->CloseProject(false));
    W()->OpenProjectFromFile(file, true);
    ASSERT_TRUE(Worker());

    // The recycle bin's tile of the page "Old" (96 pixels for its picture), and the master
    // list's tile of "Header" (92).
    const auto paintedIn = [&colour](TKVListBox* AList, const QString& ATitle) {
        const QList<QListWidgetItem*> found = AList->findItems(ATitle, Qt::MatchExactly);
        if (found.size() != 1)
            return QRect();
        const QRect cell = AList->visualItemRect(found.front());
        const QRect painted = testsupport::PaintedBounds(AList->viewport(), cell, colour);
        EXPECT_TRUE(cell.contains(painted)) << ATitle.toStdString();
        return painted;
    };
    ClickButton("Btn_ShowPageTrash");
    ASSERT_TRUE(Trash()->isVisible());
    const QRect trashed = paintedIn(Trash()->List(), QStringLiteral("Old"));
    EXPECT_NEAR(trashed.width(), 96, 1);
    EXPECT_NEAR(trashed.height(), 72, 1);
    ClickButton("Btn_ShowPageTrash");

    QFrame* tab = W()->Parts().LibButtonBar->Tab(TLibType::LtMaster);
    QTest::mouseClick(tab, Qt::LeftButton, Qt::NoModifier, tab->rect().center());
    ASSERT_TRUE(Masters()->List()->isVisible());
    const QRect master = paintedIn(Masters()->List(), QStringLiteral("Header"));
    EXPECT_NEAR(master.width(), 69, 1);
    EXPECT_NEAR(master.height(), 92, 1);
}

} // namespace
